#include "desktop/app/OrvaneSettings.h"

#include <array>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace orv {

namespace {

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

} // namespace

QString defaultSaveFolder(const QString& documentsFolder)
{
    return QDir(documentsFolder).filePath(QStringLiteral("OrvaneDesk"));
}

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

bool OrvaneSettings::fromXml(const QByteArray& bytes)
{
    OrvaneSettings read = *this;
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String(kRoot)) {
        return false;
    }
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        if (name == QLatin1String(kOutputPath)) {
            read.outputPath = text;
            continue;
        }
        for (const auto& f : kBoolFields) {
            if (name == QLatin1String(f.name)) {
                const QString value = text.trimmed();
                // The serialiser's boolean form: "true"/"false", also "1"/"0".
                if (value == QLatin1String("true") || value == QLatin1String("1")) {
                    read.*f.field = true;
                } else if (value == QLatin1String("false") || value == QLatin1String("0")) {
                    read.*f.field = false;
                } else {
                    return false;
                }
            }
        }
    }
    // Everything up to the end of the document must be well formed.
    while (!xml.atEnd()) {
        xml.readNext();
    }
    if (xml.hasError()) {
        return false;
    }
    *this = read;
    return true;
}

OrvaneSettings OrvaneSettings::loadSettings() const
{
    QFile file(filePath());
    if (!file.exists()) {
        saveSettings();
        return *this;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return *this;
    }
    OrvaneSettings read = *this;
    if (!read.fromXml(file.readAll())) {
        return *this;
    }
    read.settingsPath_ = settingsPath_;
    return read;
}

bool OrvaneSettings::saveSettings() const
{
    if (!QDir(settingsPath_).exists()) {
        return false;
    }
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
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
    return outputPath == other.outputPath && settingsPath_ == other.settingsPath_;
}

} // namespace orv
