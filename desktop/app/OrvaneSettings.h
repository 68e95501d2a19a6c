#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// What the user wants scanned, kept in "settings.xml" in the folder "OrvaneDesk"
// of the documents folder. The public fields are the file's elements, in order.
class OrvaneSettings {
public:
    static constexpr const char* kFileName = "settings.xml";

    // The defaults; the file lives in documentsFolder/OrvaneDesk, which is also
    // the default save folder.
    explicit OrvaneSettings(const QString& documentsFolder = QString());

    bool rawDescriptors = false;
    bool crossCarried = true;
    bool hiddenPIDs = false;
    bool profileSI = false;
    bool tableBAT = true;
    bool tableEITpf = true;
    bool tableEITSch = true;
    bool tableAIT = true;
    bool tableRCT = true;
    bool scanSubsDVB = true;
    bool scanTeletext = false;
    bool scanVBI = false;
    bool scanSSU = false;
    bool scanMHEG5 = false;
    bool scanEITSch = true;
    bool broadcastRecordLists = false;
    bool audioCodec = true;
    QString outputPath;

    // The folder of the file; fixed, never written to it.
    const QString& settingsPath() const { return settingsPath_; }
    QString filePath() const;

    // The kept copy of a file that could not be read: "settings.xml.unreadable" beside it.
    static constexpr const char* kUnreadableSuffix = ".unreadable";

    // The record stored in the file (with this record's settingsPath), or, when
    // there is no file, this record after writing it as a new file.
    // A file that cannot be read whole (not XML, not the settings) gives this record: the file is
    // kept beside under a name of its own (settings.xml.unreadable, or with "-2" and on when that
    // is taken) and a new one is written. A value that cannot be read keeps this record's value
    // alone, and the file is written again with it. When `problem` is given it receives what the
    // user should be told of either, in sentences, or stays empty.
    OrvaneSettings loadSettings(QString* problem = nullptr) const;
    // Replaces the file with this record. The new content goes to a temporary file
    // first and is renamed over the old one, so a failure leaves the old file
    // whole. False when writing failed; the record itself is unchanged.
    bool saveSettings() const;

    // The XML text of the record, and a record read from XML text (elements taken
    // by name, others ignored; missing ones keep this record's values). False, and
    // the record unchanged, for text that is not well-formed XML with the root
    // "OrvaneSettings" (why in `error` when given). A value that is not a boolean
    // keeps this record's value; its element name and text go into `unreadable`
    // when given.
    QByteArray toXml() const;
    bool fromXml(const QByteArray& xml, QString* error = nullptr, QStringList* unreadable = nullptr);

    bool operator==(const OrvaneSettings& other) const;

private:
    QString settingsPath_;
};

// The folder "OrvaneDesk" in the documents folder.
QString defaultSaveFolder(const QString& documentsFolder);

} // namespace orv
