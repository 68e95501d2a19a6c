#include "desktop/views/SIListViewItemImpl.h"

#include <new>

#include "desktop/text/EngineText.h"

namespace orv {

SIListViewItemImpl* newListItem()
{
    return new (std::nothrow) SIListViewItemImpl;
}

void SIListViewItemImpl::appendCell(QString cell)
{
    // A tab inside a cell would split it in two and push every later cell one
    // column to the right.
    cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const int room = kRowTextMax - written_;
    if (room <= 0) {
        return;
    }
    const QString part = leftCharacters(cell, room);
    row_ += part;
    written_ += characterCount(part);
    if (written_ < kRowTextMax) {
        row_ += QLatin1Char('\t');
        ++written_;
    }
}

void SIListViewItemImpl::add(const char* text)
{
    if (text == nullptr) {
        return;
    }
    appendCell(fromEngineText(text));
}

void SIListViewItemImpl::addUtf8(const char* data, uint32_t numBytes)
{
    if (data == nullptr) {
        return;
    }
    QString cell = fromEngineBytes(data, numBytes);
    // The count includes the terminating NUL: the last decoded character is it.
    if (!cell.isEmpty()) {
        const bool pair = cell.size() >= 2 && cell.back().isLowSurrogate() && cell[cell.size() - 2].isHighSurrogate();
        cell.chop(pair ? 2 : 1);
    }
    // A NUL inside the data ends the cell, as it ends the text for every other reader.
    const qsizetype nul = cell.indexOf(QChar(u'\0'));
    if (nul >= 0) {
        cell.truncate(nul);
    }
    appendCell(std::move(cell));
}

void SIListViewItemImpl::set_priority(uint8_t priority)
{
    priority_ = priority;
}

void SIListViewItemImpl::set_icon(int32_t icon)
{
    icon_ = icon;
}

void SIListViewItemImpl::setUniqueKey(uint32_t key)
{
    key_ = key;
}

void SIListViewItemImpl::item_release() {}

} // namespace orv
