/*
 * Keeps the user's switches and output folder in an XML file and reads them back, falling back to
 * the values of the object that does the loading. loadSettings is called on an object holding the
 * defaults and returns a new one: it reads the file through fromXml, and writes a file through
 * saveSettings when there is none, when an unreadable one was moved aside, or when single values
 * were bad. toXml, fromXml and the comparison all walk kBoolFields, so the three agree on which
 * switches exist. Problems are handed back as sentences for the user, not thrown.
 */
#include "desktop/app/OrvaneSettings.h"

#include <array>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace orv {

namespace {

// Ties an element name to the member it fills. A new switch needs a row in the table below, or it
// is neither saved, loaded nor compared, and the array size must grow with it: a size larger than
// the number of rows leaves entries with null pointers.
struct BoolField {
    const char* name;
    bool OrvaneSettings::*field;
};

// The boolean elements in file order; "outputPath" follows them.
constexpr std::array<BoolField, 17> kBoolFields = {{
    {"rawDescriptors", &OrvaneSettings::rawDescriptors},
    {"crossCarried", &OrvaneSettings::crossCarried},
    {"hiddenPIDs", &OrvaneSettings::hiddenPIDs},
    {"profileSI", &OrvaneSettings::profileSI},
    {"tableBAT", &OrvaneSettings::tableBAT},
    {"tableEITpf", &OrvaneSettings::tableEITpf},
    {"tableEITSch", &OrvaneSettings::tableEITSch},
    {"tableAIT", &OrvaneSettings::tableAIT},
    {"tableRCT", &OrvaneSettings::tableRCT},
    {"scanSubsDVB", &OrvaneSettings::scanSubsDVB},
    {"scanTeletext", &OrvaneSettings::scanTeletext},
    {"scanVBI", &OrvaneSettings::scanVBI},
    {"scanSSU", &OrvaneSettings::scanSSU},
    {"scanMHEG5", &OrvaneSettings::scanMHEG5},
    {"scanEITSch", &OrvaneSettings::scanEITSch},
    {"broadcastRecordLists", &OrvaneSettings::broadcastRecordLists},
    {"audioCodec", &OrvaneSettings::audioCodec},
}};

constexpr const char* kRoot = "OrvaneSettings";
constexpr const char* kOutputPath = "outputPath";

// Renames an unreadable file to the first free name of settings.xml.unreadable,
// settings.xml.unreadable-2, ...; the name it got, or empty when it could not be renamed.
QString keepUnreadable(const QString& path)
{
    constexpr int kNames = 100;
    for (int n = 1; n <= kNames; ++n) {
        const QString name = path + QLatin1String(OrvaneSettings::kUnreadableSuffix) +
                             (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        // Names already taken are passed over, so files kept earlier are not lost: with the plain
        // suffix in use, the next try ends in "-2".
        if (QFileInfo::exists(name)) {
            continue;
        }
        return QFile::rename(path, name) ? name : QString();
    }
    // All the names are taken: the file stays where it is, and the empty result tells loadSettings
    // not to write over it.
    return {};
}

// A value as the user wrote it, short enough for a sentence.
QString quotedValue(const QString& text)
{
    constexpr qsizetype kShown = 24;
    // A value of 30 characters shows its first 24 and an ellipsis; one of exactly 24 is shown
    // whole.
    const QString shown = text.size() > kShown ? text.left(kShown) + QChar(0x2026) : text;
    return QStringLiteral("\"%1\"").arg(shown);
}

} // namespace

QString defaultSaveFolder(const QString& documentsFolder)
{
    // Only joins the path; the folder is not created here.
    return QDir(documentsFolder).filePath(QStringLiteral("OrvaneDesk"));
}

// Both paths start out the same, but only outputPath is stored in the file and can be changed by
// it. settingsPath_ says where the file itself lies, so choosing another output folder does not
// move the settings.
OrvaneSettings::OrvaneSettings(const QString& documentsFolder)
    : outputPath(defaultSaveFolder(documentsFolder)), settingsPath_(defaultSaveFolder(documentsFolder))
{
}

QString OrvaneSettings::filePath() const
{
    return QDir(settingsPath_).filePath(QString::fromLatin1(kFileName));
}

QByteArray OrvaneSettings::toXml() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QString::fromLatin1(kRoot));
    // Written after the start of the root element, so that both declarations land on that element.
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    for (const auto& f : kBoolFields) {
        xml.writeTextElement(QString::fromLatin1(f.name),
                             this->*f.field ? QStringLiteral("true") : QStringLiteral("false"));
    }
    xml.writeTextElement(QString::fromLatin1(kOutputPath), outputPath);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

bool OrvaneSettings::fromXml(const QByteArray& bytes, QString* error, QStringList* unreadable)
{
    // Everything is read into a copy that replaces this object only at the end, so a failure
    // halfway leaves it untouched. Elements missing from the file keep the values this object had.
    OrvaneSettings read = *this;
    QStringList badValues;
    QXmlStreamReader xml(bytes);
    const auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (!xml.readNextStartElement()) {
        return fail(xml.hasError() ? QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString())
                                   : QStringLiteral("it holds no XML element"));
    }
    if (xml.name() != QLatin1String(kRoot)) {
        return fail(QStringLiteral("its root element is %1, not %2")
                        .arg(xml.name().toString(), QString::fromLatin1(kRoot)));
    }
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        // Reads up to the element's own end tag and skips anything nested in it, so the loop goes
        // on with the next sibling. Names that match nothing are passed over.
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        if (name == QLatin1String(kOutputPath)) {
            read.outputPath = text;
            continue;
        }
        for (const auto& f : kBoolFields) {
            if (name == QLatin1String(f.name)) {
                // Spaces around the word are accepted, but case counts: " true " is read as true,
                // "True" is a bad value.
                const QString value = text.trimmed();
                // The serialiser's boolean form: "true"/"false", also "1"/"0".
                if (value == QLatin1String("true") || value == QLatin1String("1")) {
                    read.*f.field = true;
                } else if (value == QLatin1String("false") || value == QLatin1String("0")) {
                    read.*f.field = false;
                } else {
                    // This one value falls back; the others are as stored.
                    read.*f.field = this->*f.field;
                    // Name and text go in as a pair, the text untrimmed; loadSettings takes them
                    // out two at a time.
                    badValues << name << text;
                }
            }
        }
    }
    // Everything up to the end of the document must be well formed.
    while (!xml.atEnd()) {
        xml.readNext();
    }
    // Catches errors from the element loop too, since that loop simply stops at one. A file cut
    // off in the middle therefore fails here, even though its first switches were read.
    if (xml.hasError()) {
        return fail(QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString()));
    }
    *this = read;
    if (unreadable) {
        *unreadable = badValues;
    }
    return true;
}

OrvaneSettings OrvaneSettings::loadSettings(QString* problem) const
{
    QFile file(filePath());
    if (!file.exists()) {
        // The result is not looked at: without the folder no file is written, and the defaults are
        // used all the same.
        saveSettings();
        return *this;
    }
    OrvaneSettings read = *this;
    QString why;
    QStringList badValues;
    bool whole = false;
    if (file.open(QIODevice::ReadOnly)) {
        whole = read.fromXml(file.readAll(), &why, &badValues);
        // Closed before keepUnreadable renames it, as Windows can refuse to rename an open file.
        file.close();
    } else {
        // A file that cannot be opened takes the same way as one that cannot be parsed, with the
        // system's reason in the message.
        why = file.errorString();
    }
    if (!whole) {
        // Kept for the user, who may have set it by hand: a new file of defaults takes its place.
        const QString kept = keepUnreadable(filePath());
        // Saved only once the old file is out of the way; otherwise the defaults would overwrite
        // what the user wrote.
        if (!kept.isEmpty()) {
            saveSettings();
        }
        if (problem) {
            *problem = kept.isEmpty()
                           ? QStringLiteral("The settings in %1 could not be read (%2), and the file could not be kept "
                                            "aside: Orvane runs with its default settings.")
                                 .arg(filePath(), why)
                           : QStringLiteral("The settings in %1 could not be read (%2): Orvane runs with its default "
                                            "settings, and the file is kept as %3.")
                                 .arg(filePath(), why, QFileInfo(kept).fileName());
        }
        return *this;
    }
    read.settingsPath_ = settingsPath_;
    if (!badValues.isEmpty()) {
        // Written again at once, so that the file holds what is used and this is said only once.
        read.saveSettings();
        if (problem) {
            QStringList values;
            // The pair "tableBAT", "yes" becomes tableBAT ("yes") in the sentence.
            for (qsizetype i = 0; i + 1 < badValues.size(); i += 2) {
                values << QStringLiteral("%1 (%2)").arg(badValues[i], quotedValue(badValues[i + 1]));
            }
            const bool one = values.size() == 1;
            *problem = QStringLiteral("In %1 the value%2 of %3 could not be read: %4 back to the default; the other "
                                      "settings are as stored.")
                           .arg(filePath(), one ? QString() : QStringLiteral("s"), values.join(QStringLiteral(", ")),
                                one ? QStringLiteral("it is") : QStringLiteral("they are"));
        }
    }
    return read;
}

bool OrvaneSettings::saveSettings() const
{
    // The folder is not made here, so nothing is saved until it exists.
    if (!QDir(settingsPath_).exists()) {
        return false;
    }
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // the old settings whole. A write error needs no check here, because commit then returns
    // false.
    file.write(toXml());
    return file.commit();
}

bool OrvaneSettings::operator==(const OrvaneSettings& other) const
{
    for (const auto& f : kBoolFields) {
        if (this->*f.field != other.*f.field) {
            return false;
        }
    }
    // Equal switches are not enough: objects whose files lie in different folders compare as
    // different.
    return outputPath == other.outputPath && settingsPath_ == other.settingsPath_;
}

} // namespace orv
