#pragma once

#include <QLabel>
#include <QStringList>

namespace orv {

// A label as tall as a fixed number of lines of its font, whatever its text, so that the widgets
// below it stay where they are when the text changes (the scanner panel's buttons under the texts
// that say how a scan goes). The text wraps within the label's width; one that needs more lines
// shows as many as there are, the last ending in "…", and the whole text is the tool tip (unless
// the label was given a tip of its own). text() is always the whole text.
class FixedLinesLabel : public QLabel {
    Q_OBJECT

public:
    explicit FixedLinesLabel(int lines, QWidget* parent = nullptr);

    int lines() const { return lines_; }
    // The lines shown at the label's present width, the last one elided when the text needs more.
    QStringList shownLines() const;
    // Whether the text needs more lines than the label has, at its present width.
    bool cutShort() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The lines the text takes at width, each whole (the last not elided), at most limit + 1.
    QStringList wrapped(int width, int limit) const;
    void fixHeight();

    int lines_;
};

} // namespace orv
