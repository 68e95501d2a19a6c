/*
 * Turns the DSI, DII and DDB messages of a carousel into elements of one document, with one
 * budgeted entry per message. A DII, a DDB or a simple DSI is written by a single call. A DSI can
 * also be spread over calls: beginDsi opens it, the private data writers fill it and endDsi ends
 * it, with openDsis_ and skippingDsi_ carrying its state between them. TreeElement locals end
 * their element when they leave scope, so the order and nesting of declarations shape the output.
 * Without a document the message writers do nothing.
 */
#include "engine/handlers/carousel/UserNetworkMessagesWriter.h"

#include "engine/handlers/carousel/BiopIor.h"
#include "engine/handlers/carousel/CarouselDocument.h"
#include "engine/handlers/carousel/CarouselNames.h"
#include "engine/handlers/carousel/DiiMessage.h"
#include "engine/handlers/carousel/DsmccMessageHeader.h"
#include "engine/handlers/carousel/GroupInfoIndication.h"
#include "engine/handlers/carousel/ManufacturerInfoList.h"
#include "engine/handlers/carousel/ServiceGatewayInfo.h"

namespace orv {

namespace {

// Byte elements of a span (the documents take int32 bounds; a span never holds more than a
// section's bytes).
void writeHexOf(TreeDoc& doc, const char* tag, dsmcc::ByteSpan bytes)
{
    doc.writeHex(tag, bytes.data(), 0, int32_t(bytes.size()));
}

void writeHexDumpOf(TreeDoc& doc, const char* tag, dsmcc::ByteSpan bytes)
{
    doc.writeHexDump(tag, bytes.data(), 0, int32_t(bytes.size()));
}

}  // namespace

// Shows how many descriptors the loop holds, not their tags or bytes: three descriptors give three
// empty Descriptor elements, and an empty loop gives a descriptorLoop element with nothing in it.
void writeDescriptorLoop(TreeDoc& doc, const DsmccDescriptorLoop& loop)
{
    TreeElement element(doc, "descriptorLoop");
    const size_t count = loop.count();
    for (size_t i = 0; i < count; ++i) {
        doc.startElement(0, 0, "Descriptor");
        doc.endElement();
    }
}

UserNetworkMessagesWriter::UserNetworkMessagesWriter(const std::string& folder, OutputBudget* bytes)
    : doc_(CarouselDocument::open(folder, kFileName, "UserNetworkMessages", CarouselDocument::openFiles(), bytes))
{
}

// Needs a document, so callers test doc_ first. On false they return without writing an element or
// calling endEntry.
bool UserNetworkMessagesWriter::beginEntry()
{
    if (doc_->beginEntry())
        return true;
    // The counter orders no other data between threads, so relaxed is enough.
    notWritten_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void UserNetworkMessagesWriter::close()
{
    // Makes a repeated close harmless: the root is ended once, since doc_ is reset below.
    if (!doc_)
        return;
    // A DSI left open by a download side that stopped in its middle is closed with the root.
    for (; openDsis_ > 0; --openDsis_) {
        // Two ends for each open DSI, PrivateDataBytes and then the DSI itself; the single end
        // after the loop is the root's.
        doc_->endElement();
        doc_->endElement();
    }
    doc_->endElement();
    doc_.reset();
}

// Writes the header shared by the three message kinds. isDdb chooses how its identifier is shown:
// a DDB has a download id there, a DSI or DII a transaction id, which is also split into its
// fields. Uses doc_ unchecked, so an entry must already be begun.
void UserNetworkMessagesWriter::writeHeader(const DsmccMessageHeader& header, bool isDdb)
{
    TreeDoc& doc = *doc_;
    TreeElement element(doc, "dsmccMessageHeader");
    // The constant is written, not a value read from this header.
    doc.writeFormattedElement("protocolDiscriminator", "0x%x", unsigned(DsmccMessageHeader::kProtocolDiscriminator));
    doc.writeFormattedElement("dsmccType", "%s (0x%x)", lookupName(kDsmccTypeNames, header.getDsmccType()),
                              unsigned(header.getDsmccType()));
    doc.writeFormattedElement("messageId", "0x%x", unsigned(header.getMessageId()));
    if (isDdb) {
        doc.writeFormattedElement("DownloadId", "0x%x", unsigned(header.getDownloadId()));
    } else {
        const TransactionIdFields fields = header.getTransactionIdFields();
        doc.writeFormattedElement("TransactionId", "0x%x", unsigned(fields.getValue()));
        // Declared inside the else branch so that it ends there; messageLength below is then a
        // sibling of TransactionIdFields, not a child.
        TreeElement fieldsElement(doc, "TransactionIdFields");
        doc.writeFormattedElement("UpdatedFlag", "%d", int(fields.getUpdatedFlag()));
        doc.writeFormattedElement("Identification", "%d", int(fields.getIdentification()));
        doc.writeFormattedElement("Version", "%d", int(fields.getVersion()));
        doc.writeFormattedElement("Originator", "%s (%d)", lookupName(kOriginatorNames, fields.getOriginator()),
                                  int(fields.getOriginator()));
    }
    doc.writeFormattedElement("messageLength", "%d", int(header.getMessageLength()));
    writeHexDumpOf(doc, "dsmccAdaptationHeader", header.getAdaptation());
}

void UserNetworkMessagesWriter::writeDsiFixedPart()
{
    // The serverId is shown as the twenty 0xFF bytes a DSI must carry, whatever it holds.
    static constexpr uint8_t kServerId[kServerIdBytes] = {
        kServerIdByte, kServerIdByte, kServerIdByte, kServerIdByte, kServerIdByte, kServerIdByte, kServerIdByte,
        kServerIdByte, kServerIdByte, kServerIdByte, kServerIdByte, kServerIdByte, kServerIdByte, kServerIdByte,
        kServerIdByte, kServerIdByte, kServerIdByte, kServerIdByte, kServerIdByte, kServerIdByte};
    doc_->writeHex("serverId", kServerId, 0, kServerIdBytes);
    // The method is given no compatibility descriptor, so the element is written empty for each
    // DSI.
    doc_->startElement(0, 0, "CompatibilityDescriptor");
    doc_->endElement();
}

// Starts a DSI whose private data is written by later calls. On return DSI and PrivateDataBytes
// are both open, which is why startElement is used here: a TreeElement would end them with this
// method.
void UserNetworkMessagesWriter::beginDsi(const DsmccMessageHeader& header, uint16_t privateDataLength)
{
    if (!doc_)
        return;
    // The DSI's element stays open until endDsi: its private data's elements are part of the
    // entry, and none of them is written when the entry is not.
    skippingDsi_ = !beginEntry();
    if (skippingDsi_)
        return;
    doc_->startElement(0, 0, "DSI");
    writeHeader(header, false);
    writeDsiFixedPart();
    doc_->writeFormattedElement("privateDataLength", "%d", int(privateDataLength));
    doc_->startElement(0, 0, "PrivateDataBytes");
    // Counted only once both elements are open, so that endDsi and close end exactly what was
    // started.
    ++openDsis_;
}

void UserNetworkMessagesWriter::endDsi()
{
    // Cleared before the early return: a DSI that was refused has no open element, yet its
    // skipping must not carry over to later private data.
    skippingDsi_ = false;
    if (!doc_ || openDsis_ == 0)
        return;
    // The reverse of the order in beginDsi. The entry is ended only after both elements, so the
    // private data between them belongs to it.
    doc_->endElement();  // PrivateDataBytes
    doc_->endElement();  // DSI
    doc_->endEntry();
    --openDsis_;
    ++dsis_;
}

// Writes a whole DSI in one call, with its private data as raw bytes. It leaves openDsis_ alone,
// so no endDsi belongs to it. Empty private data gives no privateData element at all.
void UserNetworkMessagesWriter::writeDsi(const DsmccMessageHeader& header, dsmcc::ByteSpan privateData)
{
    if (!doc_ || !beginEntry())
        return;
    {
        TreeElement element(*doc_, "DSI");
        writeHeader(header, false);
        writeDsiFixedPart();
        if (!privateData.empty())
            writeHexOf(*doc_, "privateData", privateData);
    }
    // The block above has ended the DSI element by now, so the entry holds it complete.
    doc_->endEntry();
    ++dsis_;
}

// As writeDsi, but with nothing about the private data, not even its length.
void UserNetworkMessagesWriter::writeDsiHeader(const DsmccMessageHeader& header)
{
    if (!doc_ || !beginEntry())
        return;
    {
        TreeElement element(*doc_, "DSI");
        writeHeader(header, false);
        writeDsiFixedPart();
    }
    doc_->endEntry();
    ++dsis_;
}

// Meant for use between beginDsi and endDsi: the bytes go into whichever element is open. While a
// DSI is being skipped they are dropped, as they would otherwise land outside any DSI.
void UserNetworkMessagesWriter::writePrivateData(dsmcc::ByteSpan privateData)
{
    if (doc_ && !skippingDsi_)
        writeHexOf(*doc_, "privateData", privateData);
}

// Writes the groups announced in a DSI's private data, and after them the private bytes that
// follow the list. Like writePrivateData, it adds to the DSI that beginDsi opened and begins no
// entry of its own.
void UserNetworkMessagesWriter::writeGroupInfoIndication(const GroupInfoIndication& groupInfo)
{
    if (!doc_ || skippingDsi_)
        return;
    TreeDoc& doc = *doc_;
    TreeElement element(doc, "GroupInfoIndication");
    doc.writeFormattedElement("NumberOfGroups", "%d", int(groupInfo.getNumberOfGroups()));
    {
        TreeElement groups(doc, "Groups");
        for (const GroupRecord& group : groupInfo.getGroups()) {
            TreeElement groupElement(doc, "group");
            doc.writeFormattedElement("groupId", "0x%08X", unsigned(group.groupId));
            doc.writeFormattedElement("groupSize", "%d", int(group.groupSize));
            // A group without a readable compatibility part gets no GroupCompatibility element,
            // which differs from one present with a descriptorCount of 0.
            if (group.compatibility) {
                TreeElement compatibility(doc, "GroupCompatibility");
                doc.writeFormattedElement("descriptorCount", "%d", int(group.compatibility->getDescriptorCount()));
                for (const CompatibilityEntry& entry : group.compatibility->getEntries()) {
                    TreeElement descriptor(doc, "Descriptor");
                    doc.writeFormattedElement("descriptorType", "%s (%d)",
                                              lookupName(kCompatibilityDescriptorTypeNames, entry.descriptorType),
                                              int(entry.descriptorType));
                    doc.writeFormattedElement("descriptorLength", "%d", int(entry.descriptorLength));
                    doc.writeFormattedElement("specifierType", "%s (%d)",
                                              lookupName(kSpecifierTypeNames, entry.specifierType),
                                              int(entry.specifierType));
                    doc.writeFormattedElement("specifierData", "0x%06X", unsigned(entry.specifierData));
                    doc.writeFormattedElement("model", "0x%X", unsigned(entry.model));
                    doc.writeFormattedElement("version", "0x%X", unsigned(entry.version));
                    doc.writeFormattedElement("subDescCount", "%d", int(entry.subDescriptorCount));
                    // Written empty even when subDescCount is not 0; only the number of
                    // sub-descriptors is shown.
                    doc.writeFormattedElement("SubDescriptors", "%s", "");
                }
            }
            // Declared last in the loop body, so it ends before its group does and wraps only the
            // descriptor loop.
            TreeElement info(doc, "groupInfoBytes");
            writeDescriptorLoop(doc, group.groupInfo);
        }
    }
    // Outside the inner block, so Groups has ended and these bytes are a sibling of it.
    writeHexOf(doc, "privateDataByte", groupInfo.getPrivateData());
}

void UserNetworkMessagesWriter::writeTap(const DsmccTap& tap)
{
    TreeDoc& doc = *doc_;
    TreeElement element(doc, "Tap");
    doc.writeFormattedElement("ID", "0x%X", unsigned(tap.id));
    doc.writeFormattedElement("USE", "%s (0x%X)", lookupName(kMessageTapUseNames, tap.use), unsigned(tap.use));
    doc.writeFormattedElement("AssocTag", "0x%X", unsigned(tap.associationTag));
    writeHexOf(doc, "SelectorBytes", tap.selector);
}

void UserNetworkMessagesWriter::writeTaps(const std::vector<DsmccTap>& taps)
{
    TreeElement element(*doc_, "Taps");
    for (const DsmccTap& tap : taps)
        writeTap(tap);
}

// Taps that could not be read are left out without a mark: three entries of which one is empty
// give two Tap elements. The other overload has no empty entries to skip.
void UserNetworkMessagesWriter::writeTaps(const std::vector<std::optional<DsmccTap>>& taps)
{
    TreeElement element(*doc_, "Taps");
    for (const std::optional<DsmccTap>& tap : taps) {
        if (tap)
            writeTap(*tap);
    }
}

// Writes an IOR as its type id, shown both as bytes and as a name, followed by its profiles. All
// profiles are shown here, whereas ServiceGatewayResolver acts on the first alone.
void UserNetworkMessagesWriter::writeObjectReference(const BiopIor& ior)
{
    TreeDoc& doc = *doc_;
    TreeElement element(doc, "ObjectReference");
    writeHexDumpOf(doc, "TypeId", ior.getTypeId());
    doc.writeFormattedElement("TypeIdAlias", "%s", lookupName(kObjectKindNames, ior.getObjectKind()));
    TreeElement profiles(doc, "TaggedProfiles");
    for (const BiopProfile& profile : ior.getProfiles()) {
        TreeElement body(doc, "ProfileBody");
        doc.writeFormattedElement("Tag", "%s (0x%X)", lookupName(kProfileTagNames, profile.getProfileIdTag()),
                                  unsigned(profile.getProfileIdTag()));
        // Opened before the components are looked up, so a profile with neither an ObjectLocation
        // nor a ConnBinder still shows an empty TaggedComponents.
        TreeElement components(doc, "TaggedComponents");
        if (const std::optional<BiopObjectLocation> location = profile.getObjectLocation()) {
            TreeElement locationElement(doc, "ObjectLocation");
            doc.writeFormattedElement("CarouselId", "%d", int(location->getCarouselId()));
            doc.writeFormattedElement("ModuleId", "%d", int(location->getModuleId()));
            doc.writeFormattedElement("VersionMajor", "%d", int(location->getVersionMajor()));
            doc.writeFormattedElement("VersionMinor", "%d", int(location->getVersionMinor()));
            writeHexDumpOf(doc, "ObjectKey", location->getObjectKey());
        }
        // Tested apart from the location, as a profile may have either one, both or neither.
        if (const std::optional<BiopConnBinder> binder = profile.getConnBinder()) {
            TreeElement binderElement(doc, "ConnBinder");
            doc.writeFormattedElement("ComponentId", "%s (0x%X)", lookupName(kProfileTagNames, binder->getTag()),
                                      unsigned(binder->getTag()));
            writeTaps(binder->getTaps());
        }
    }
}

// The caller decides how the bytes are read, as nothing here detects their format: undecoded they
// are one PrivateBytes element, decoded they are a list of manufacturer records. Decoded user info
// too short for one record leaves UserInfo empty.
void UserNetworkMessagesWriter::writeUserInfo(dsmcc::ByteSpan userInfo, bool decodeManufacturerInfo)
{
    TreeDoc& doc = *doc_;
    TreeElement element(doc, "UserInfo");
    if (!decodeManufacturerInfo) {
        writeHexOf(doc, "PrivateBytes", userInfo);
        return;
    }
    // Fewer bytes than one record: the user info is not manufacturer information.
    if (userInfo.size() < ManufacturerInfoList::kMinimumBytes)
        return;
    TreeElement infos(doc, "ManufacturerInfos");
    for (const ManufacturerRecord& record : ManufacturerInfoList::parse(userInfo)) {
        TreeElement manufacturer(doc, "Manufacturer");
        doc.writeFormattedElement("ManufacturerId", "0x%X", unsigned(record.manufacturerId));
        doc.writeFormattedElement("VersionId", "%d", int(record.versionId));
        writeHexOf(doc, "ManufacturerSpecific", record.data);
    }
}

// Writes the parts in the order ServiceGatewayInfo::parse reads them. It adds to the DSI left open
// by beginDsi, so a refused DSI drops all of it.
void UserNetworkMessagesWriter::writeServiceGatewayInfo(const ServiceGatewayInfo& info, bool decodeManufacturerInfo)
{
    if (!doc_ || skippingDsi_)
        return;
    TreeElement element(*doc_, "ServiceGatewayInfo");
    writeObjectReference(info.getIor());
    // These are optional taps, so the overload that skips unreadable slots is used.
    writeTaps(info.getDownloadTaps());
    writeHexOf(*doc_, "ServiceContextList", info.getServiceContextList());
    writeUserInfo(info.getUserInfo(), decodeManufacturerInfo);
}

// Writes one module of a DII, inside the ModuleDescriptions element that writeDii holds open.
void UserNetworkMessagesWriter::writeModule(const DiiModule& module)
{
    TreeDoc& doc = *doc_;
    TreeElement element(doc, "Module");
    doc.writeFormattedElement("moduleId", "%d", int(module.getModuleId()));
    doc.writeFormattedElement("moduleSize", "%d", int(module.getModuleSize()));
    doc.writeFormattedElement("moduleVersion", "%d", int(module.getModuleVersion()));
    TreeElement info(doc, "ModuleInfoBytes");
    // ModuleInfoBytes holds one of two forms: a plain descriptor loop, or BIOP module info with
    // timeouts and taps.
    if (!module.hasBiopModuleInfo()) {
        writeDescriptorLoop(doc, module.getDescriptors());
        return;
    }
    // Module info marked as BIOP but not readable leaves ModuleInfoBytes empty; it is not tried as
    // a descriptor loop.
    if (const std::optional<BiopModuleInfo> biop = module.getBiopModuleInfo()) {
        TreeElement biopElement(doc, "BIOPModuleInfo");
        doc.writeFormattedElement("ModuleTimeOut", "%d", int(biop->getModuleTimeOut()));
        doc.writeFormattedElement("BlockTimeOut", "%d", int(biop->getBlockTimeOut()));
        doc.writeFormattedElement("MinBlockTime", "%d", int(biop->getMinBlockTime()));
        writeTaps(biop->getTaps());
        // The user info's descriptors are read for the module's compression, not shown.
        doc.writeHexDump("UserInfoData", nullptr, 0, 0);
    }
}

// Writes a DII and its modules as one entry. downloadId is an argument of its own because the
// header of a DII shows a transaction id in that place.
void UserNetworkMessagesWriter::writeDii(const DsmccMessageHeader& header, uint32_t downloadId, const DiiMessage& dii)
{
    if (!doc_ || !beginEntry())
        return;
    TreeDoc& doc = *doc_;
    {
        TreeElement element(doc, "DII");
        writeHeader(header, false);
        doc.writeFormattedElement("DownloadId", "0x%x", unsigned(downloadId));
        doc.writeFormattedElement("blockSize", "%d", int(dii.getBlockSize()));
        // Both are 0 in every DII of a data or object carousel; shown as such whatever the bytes.
        doc.writeFormattedElement("WindowSize", "%d", 0);
        doc.writeFormattedElement("ackPeriod", "%d", 0);
        doc.startElement(0, 0, "CompatibilityDescriptor");
        doc.endElement();
        doc.writeFormattedElement("numberOfModules", "%d", int(dii.getNumberOfModules()));
        // Declared after element, so it is destroyed first: ModuleDescriptions ends, then DII, and
        // only then is the entry ended.
        TreeElement modules(doc, "ModuleDescriptions");
        for (const DiiModule& module : dii.getModules())
            writeModule(module);
    }
    doc_->endEntry();
    ++diis_;
}

// Writes each block once, keyed by download id, module, version and block number. Block 5 of
// module 7 repeated under version 2 is dropped, but the same block under version 3 is a new entry.
// The key is stored before the budget is asked, so a refused block is counted as not written once
// and is not tried again.
void UserNetworkMessagesWriter::writeDdb(const DsmccMessageHeader& header, uint16_t moduleId, uint8_t moduleVersion,
                                         uint16_t blockNumber, dsmcc::ByteSpan data)
{
    // A block is one entry whether or not it is written: its repetitions are not counted again.
    if (!doc_ || !blocks_.insert(header.getDownloadId(), moduleId, moduleVersion, blockNumber) || !beginEntry())
        return;
    TreeDoc& doc = *doc_;
    {
        TreeElement element(doc, "DDB");
        writeHeader(header, true);
        doc.writeFormattedElement("ModuleId", "%d", int(moduleId));
        doc.writeFormattedElement("ModuleVersion", "%d", int(moduleVersion));
        doc.writeFormattedElement("BlockNumber", "%d", int(blockNumber));
        // Only the number of bytes is written, which keeps a block's entry small whatever its
        // size.
        doc.writeFormattedElement("DataBytes", "%d", int(data.size()));
    }
    doc_->endEntry();
    ++ddbs_;
}

}  // namespace orv
