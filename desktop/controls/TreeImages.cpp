/*
 * Turns the icon ids of tree elements into picture keys, and keys into icons painted at run time.
 * A node's picture takes two steps: a table gives the key for the id, then the key is searched in
 * the image list, whose icons are all painted on the first request and kept in a static. The
 * padlock for lists has a static of its own, since its key is not in that list. Pixmaps need a
 * running QGuiApplication, so no picture may be asked for before one exists.
 */
#include "desktop/controls/TreeImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orv {

namespace {

// Which picture each iconId of a tree element shows; ids not listed show "lineDot.png".
struct IconRule {
    int iconId;
    std::string_view key;
};

// The engine writes loop elements with icon 10; 11 is a loop too. Both show the loop picture.
constexpr std::array<IconRule, 12> kIconRules = {{
    {0, "lineDot.png"},
    {1, "Table"},
    {2, "letter_d.ico"},
    {3, "video.ico"},
    {4, "music.ico"},
    {5, "subtitles.png"},
    {6, "Text"},
    {7, "carousel.ico"},
    {10, "loop.ico"},
    {11, "loop.ico"},
    {13, "clock.ico"},
    {14, "lock.png"},
}};

constexpr int kSize = 16;

// The pictures are drawn here rather than shipped: plain 16x16 line drawings.
void drawPicture(QPainter& p, std::string_view key)
{
    // Pen and brush set here are the starting state for every branch; a key that matches none of
    // them leaves the pixmap transparent.
    const QColor ink(0x30, 0x40, 0x60);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    if (key == "line.png") {
        p.drawLine(8, 0, 8, 16);
    } else if (key == "lineDot.png") {
        p.drawLine(8, 0, 8, 16);
        p.setBrush(QColor(0x40, 0x80, 0xC0));
        p.drawEllipse(QPointF(8, 8), 3, 3);
    } else if (key == "Table") {
        p.setBrush(QColor(0xE8, 0xF0, 0xFF));
        p.drawRect(1, 2, 14, 12);
        p.drawLine(1, 6, 15, 6);
        p.drawLine(1, 10, 15, 10);
        p.drawLine(6, 2, 6, 14);
    } else if (key == "video.ico") {
        p.setBrush(QColor(0x50, 0x50, 0x50));
        p.drawRect(1, 3, 14, 10);
        p.setBrush(Qt::white);
        // x takes 3, 7 and 11, which gives three holes along each edge of the film strip.
        for (int x = 3; x < 15; x += 4) {
            p.drawRect(x, 4, 1, 1);
            p.drawRect(x, 11, 1, 1);
        }
    } else if (key == "music.ico") {
        p.setBrush(ink);
        p.drawEllipse(QPointF(5, 12), 2.5, 2);
        p.drawEllipse(QPointF(12, 10), 2.5, 2);
        p.drawLine(7, 12, 7, 3);
        p.drawLine(14, 10, 14, 1);
        p.drawLine(7, 3, 14, 1);
    } else if (key == "Text" || key == "letter_d.ico") {
        QFont font = p.font();
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, key == "Text" ? "T" : "d");
    } else if (key == "loop.ico") {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // the arc runs from 30 to 330 degrees and leaves a gap of 60 at the right for the arrow
        // head.
        p.drawArc(QRectF(2, 2, 12, 12), 30 * 16, 300 * 16);
        p.drawLine(13, 4, 13, 8);
        p.drawLine(13, 8, 9, 8);
    } else if (key == "carousel.ico") {
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        // Four lines through the centre, 45 degrees apart, make eight spokes. Without save and
        // restore, each pass would add its shift and turn to those of the passes before.
        for (int a = 0; a < 4; ++a) {
            p.save();
            p.translate(8, 8);
            p.rotate(45.0 * a);
            p.drawLine(-6, 0, 6, 0);
            p.restore();
        }
    } else if (key == "clock.ico") {
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.drawLine(8, 8, 8, 4);
        p.drawLine(8, 8, 11, 9);
    } else if (key == "lock.png" || key == "padlock.ico") {
        // The upper half of the ellipse ends at y = 5.5; the two short lines carry it down to the
        // body at y = 7.
        p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
        p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7));
        p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7));
        p.setBrush(QColor(0xE0, 0xB0, 0x30));
        p.drawRect(3, 7, 10, 8);
    } else if (key == "subtitles.png") {
        p.setBrush(QColor(0xF0, 0xF0, 0xF0));
        p.drawRect(1, 2, 14, 12);
        p.drawLine(3, 9, 13, 9);
        p.drawLine(4, 12, 12, 12);
    } else if (key == "Folder") {
        p.setBrush(QColor(0xF0, 0xD0, 0x60));
        QPainterPath path;
        path.moveTo(1, 4);
        path.lineTo(6, 4);
        path.lineTo(7, 5);
        path.lineTo(15, 5);
        path.lineTo(15, 14);
        path.lineTo(1, 14);
        path.closeSubpath();
        p.drawPath(path);
    }
    // "blank.png" stays empty.
}

QIcon makePicture(std::string_view key)
{
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined contents, so it must be filled before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawPicture(painter, key);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// Ids in the gaps of the table (8, 9, 12), above 14 or below zero fall through to the default, so
// the result is always a key that treeImage knows.
std::string_view treeImageKeyForIcon(int iconId)
{
    for (const auto& rule : kIconRules) {
        if (rule.iconId == iconId) {
            return rule.key;
        }
    }
    return "lineDot.png";
}

QIcon treeImage(std::string_view key)
{
    // Made once, on first use (on the user-interface thread, where pixmaps live).
    static const std::array<QIcon, kTreeImageKeys.size()> images = [] {
        std::array<QIcon, kTreeImageKeys.size()> made;
        for (std::size_t i = 0; i < kTreeImageKeys.size(); ++i) {
            made[i] = makePicture(kTreeImageKeys[i]);
        }
        return made;
    }();
    // Icons were made in the order of kTreeImageKeys, so a key's index there is also its icon's
    // index.
    for (std::size_t i = 0; i < kTreeImageKeys.size(); ++i) {
        if (kTreeImageKeys[i] == key) {
            return images[i];
        }
    }
    return {};
}

QIcon listPadlockImage()
{
    // treeImage would return a null icon for this key; drawPicture gives it the same drawing as
    // "lock.png".
    static const QIcon padlock = makePicture("padlock.ico");
    return padlock;
}

} // namespace orv
