/*
 * Turns stream handler classes, which need share no base class, into objects of the port types
 * that the engine holds. adaptHandler is the way in: it takes the unique_ptr a constructor
 * function returned and moves it into the chosen adapter, whose pointer then converts to a pointer
 * to the port. After that a virtual call on the port lands in the adapter, which makes the same
 * call on its handler and hands back the answer. The adapters add no state, locking or checks, so
 * call order, threading and the meaning of return codes are settled between caller and handler.
 */
#pragma once

// Join a stream handler class to what the engine calls of its kind (engine/core/streams/
// StreamHandlers.h): each adapter owns one handler and forwards every operation by name, so a
// handler class needs nothing of the engine's interfaces. Used only in StreamHandlerWiring.cpp.

#include <memory>
#include <string>

#include "engine/core/streams/StreamHandlers.h"

namespace orv {

// Handler is matched by method name at compile time: a class that lacks one of these methods, or
// returns something that does not convert, fails to build when the adapter is instantiated for it.
// The override keywords check the other side, so a signature changed in the port cannot silently
// leave a forwarder behind.
template <class Handler>
class SubtitleHandlerAdapter final : public SubtitleHandlerPort {
public:
    // The handler must not be null, because no forwarder tests h_ before using it. adaptHandler
    // keeps this rule, so adapters are best made through it.
    explicit SubtitleHandlerAdapter(std::unique_ptr<Handler> handler) : h_(std::move(handler)) {}
    int setPid(uint16_t pid) override { return h_->setPid(pid); }
    int setCompositionPageId(uint16_t id) override { return h_->setCompositionPageId(id); }
    int setAncillaryPageId(uint16_t id) override { return h_->setAncillaryPageId(id); }
    int setPcrPid(uint16_t pid) override { return h_->setPcrPid(pid); }
    int start() override { return h_->start(); }
    // Stopping comes in two calls, and the adapter passes each on separately: it neither calls
    // beginStop from stop nor remembers that it was called.
    void beginStop() override { h_->beginStop(); }
    int stop() override { return h_->stop(); }
    uint32_t getPageCompositionCount() override { return h_->getPageCompositionCount(); }
    uint8_t getClutDepth() override { return h_->getClutDepth(); }
    uint32_t getPesPacketCount() override { return h_->getPesPacketCount(); }
    uint32_t getPesPacketTotal() override { return h_->getPesPacketTotal(); }
    uint32_t getSegmentCount() override { return h_->getSegmentCount(); }
    uint32_t getDisplayDefinitionCount() override { return h_->getDisplayDefinitionCount(); }
    uint32_t getReservedCount() override { return h_->getReservedCount(); }
    uint32_t getPageStartCount() override { return h_->getPageStartCount(); }
    uint8_t getLatePercent() override { return h_->getLatePercent(); }
    uint32_t getSyncErrorCount() override { return h_->getSyncErrorCount(); }
    uint32_t getRefusedBitmapCount() override { return h_->getRefusedBitmapCount(); }
    uint32_t getUndrawnRegionCount() override { return h_->getUndrawnRegionCount(); }
    uint32_t getUndumpedSegmentCount() override { return h_->getUndumpedSegmentCount(); }
    uint32_t getPaddingPesCount() override { return h_->getPaddingPesCount(); }
    uint32_t getNotDecodedCount() override { return h_->getNotDecodedCount(); }
    std::string getFilterRefusal() override { return h_->getFilterRefusal(); }

private:
    // Sole owner of the handler, which is destroyed with the adapter. The adapter has no
    // destructor code and does not call stop itself, so any stopping has to be asked for before
    // the port is released.
    std::unique_ptr<Handler> h_;
};

// Same scheme as the subtitle adapter, for the teletext port. Arguments go through unchanged, so
// range checks on a magazine, page or data unit id are left to the handler.
template <class Handler>
class TeletextHandlerAdapter final : public TeletextHandlerPort {
public:
    explicit TeletextHandlerAdapter(std::unique_ptr<Handler> handler) : h_(std::move(handler)) {}
    int setPid(uint16_t pid) override { return h_->setPid(pid); }
    int setMagazineNumber(uint8_t magazine) override { return h_->setMagazineNumber(magazine); }
    int setPageNumber(uint8_t page) override { return h_->setPageNumber(page); }
    int start() override { return h_->start(); }
    void beginStop() override { h_->beginStop(); }
    int stop() override { return h_->stop(); }
    uint32_t getTeletextUnitCount() override { return h_->getTeletextUnitCount(); }
    uint32_t getEbuUnitCount(uint8_t dataUnitId) override { return h_->getEbuUnitCount(dataUnitId); }
    uint32_t getEbuUnitsOnPid() override { return h_->getEbuUnitsOnPid(); }
    uint32_t getWssCount() override { return h_->getWssCount(); }
    uint32_t getVpsCount() override { return h_->getVpsCount(); }
    uint32_t getPesPacketCount() override { return h_->getPesPacketCount(); }
    uint32_t getPesPacketTotal() override { return h_->getPesPacketTotal(); }
    // The buffer stays the caller's: out and max reach the handler as given, and the returned int
    // is the handler's own. The two list calls below work the same way.
    int listTeletextLines(uint16_t* out, int max) override { return h_->listTeletextLines(out, max); }
    int listVpsLines(uint16_t* out, int max) override { return h_->listVpsLines(out, max); }
    int listWssLines(uint16_t* out, int max) override { return h_->listWssLines(out, max); }
    uint8_t hasParallelMode() override { return h_->hasParallelMode(); }
    uint32_t getNotDecodedCount() override { return h_->getNotDecodedCount(); }
    std::string getFilterRefusal() override { return h_->getFilterRefusal(); }

private:
    std::unique_ptr<Handler> h_;
};

// Carousel counterpart, with calls that arrive from outside the stream itself, such as onPmt and
// setListed. They too run directly on the caller's thread, as nothing is queued in the adapter.
template <class Handler>
class CarouselHandlerAdapter final : public CarouselHandlerPort {
public:
    explicit CarouselHandlerAdapter(std::unique_ptr<Handler> handler) : h_(std::move(handler)) {}
    int setPid(uint16_t pid) override { return h_->setPid(pid); }
    // The raw pointer is passed on without a copy or a null test, and the adapter does not keep
    // it.
    int onPmt(PmtTable* pmt) override { return h_->onPmt(pmt); }
    int requestAssociationTag(uint16_t tag) override { return h_->requestAssociationTag(tag); }
    int setDecodeFiles(uint8_t on) override { return h_->setDecodeFiles(on); }
    int start() override { return h_->start(); }
    void beginStop() override { h_->beginStop(); }
    int stop() override { return h_->stop(); }
    void setListed(bool listed) override { h_->setListed(listed); }
    uint32_t getSectionCount() override { return h_->getSectionCount(); }
    uint32_t getModuleFileCount() override { return h_->getModuleFileCount(); }
    uint32_t getObjectCount() override { return h_->getObjectCount(); }
    bool isSoftwareUpdate() override { return h_->isSoftwareUpdate(); }
    bool isCarousel() override { return h_->isCarousel(); }
    uint32_t getLastEventCount() override { return h_->getLastEventCount(); }
    uint32_t getStreamEventCount() override { return h_->getStreamEventCount(); }
    uint32_t getDsiCount() override { return h_->getDsiCount(); }
    uint32_t getDiiCount() override { return h_->getDiiCount(); }
    uint32_t getBlockCount() override { return h_->getBlockCount(); }
    // The losses come back as one object by value, so the caller holds its own copy.
    CarouselLosses getLosses() override { return h_->getLosses(); }
    std::string getFilterRefusal() override { return h_->getFilterRefusal(); }
    uint32_t getNotDecodedCount() override { return h_->getNotDecodedCount(); }

private:
    std::unique_ptr<Handler> h_;
};

// Audio counterpart. It has no forwarder for setPtsErrorCounter, which is why the wiring installs
// that counter on the concrete handler before wrapping it.
template <class Handler>
class AudioHandlerAdapter final : public AudioHandlerPort {
public:
    explicit AudioHandlerAdapter(std::unique_ptr<Handler> handler) : h_(std::move(handler)) {}
    int setPid(uint16_t pid) override { return h_->setPid(pid); }
    int setPcrPid(uint16_t pid) override { return h_->setPcrPid(pid); }
    int start() override { return h_->start(); }
    void beginStop() override { h_->beginStop(); }
    int stop() override { return h_->stop(); }
    uint32_t getPesPacketCount() override { return h_->getPesPacketCount(); }
    uint32_t getPesPacketTotal() override { return h_->getPesPacketTotal(); }
    uint32_t getHeaderCount() override { return h_->getHeaderCount(); }
    bool isMpegAudio() override { return h_->isMpegAudio(); }
    uint16_t getProfile() override { return h_->getProfile(); }
    // The explicit std::string construction also accepts a handler that returns a string_view,
    // which would not convert implicitly. The caller gets its own copy of the text.
    std::string getCodecName() override { return std::string(h_->getCodecName()); }
    uint32_t getSampleRate() override { return h_->getSampleRate(); }
    uint32_t getBitRate() override { return h_->getBitRate(); }
    uint8_t hasMpegAudioFrame() override { return h_->hasMpegAudioFrame(); }
    uint32_t getChannels() override { return h_->getChannels(); }
    uint32_t getPtsErrorCount() override { return h_->getPtsErrorCount(); }
    uint8_t getLatePercent() override { return h_->getLatePercent(); }
    uint32_t getNotDecodedCount() override { return h_->getNotDecodedCount(); }
    std::string getFilterRefusal() override { return h_->getFilterRefusal(); }

private:
    std::unique_ptr<Handler> h_;
};

// The adapter of a handler a constructor made, or null for a null handler.
template <template <class> class Adapter, class Handler>
auto adaptHandler(std::unique_ptr<Handler> handler) -> std::unique_ptr<Adapter<Handler>>
{
    // Without this test a null handler would give a non-null port: the caller's null check would
    // pass and the first forwarded call would dereference null.
    if (!handler)
        return nullptr;
    // Only the adapter template has to be named by the caller, since Handler is deduced from the
    // argument. The argument is left empty by the move.
    return std::make_unique<Adapter<Handler>>(std::move(handler));
}

}  // namespace orv
