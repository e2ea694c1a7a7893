#pragma once
// The text windows a text preview reads: how many texts, where each shows on the player, its
// text record, and its picture saved as a PNG for the engine's caption.
//
// PaintedTextWindows paints each text with the text-window library's renderer into a transparent
// picture of its rectangle on a player of the given size.
#include "core/UIStructAndFunction.h"
#include "videoengine/VideoEngine.h"

#include <QList>
#include <QSize>
#include <QString>

namespace eb {

class TextWindowSet {
public:
    virtual ~TextWindowSet() = default;
    virtual int Count() const = 0;
    // The text's place on the player as fractions; false when the window gives none.
    virtual bool ShowRect(int i, SLIDE_RECT& rc) const = 0;
    virtual RD_VE_TEXT_PARAM TextParam(int i) const = 0;
    // Writes the text's picture to file; the path actually written, empty when none was.
    virtual QString SaveImage(int i, const QString& file) const = 0;
};

class PaintedTextWindows : public TextWindowSet {
public:
    struct Text {
        SLIDE_RECT rc{0, 0, 0, 0}; // empty: the whole player
        RD_VE_TEXT_PARAM param{};
    };
    // size: the player's picture size in pixels (at least 16 × 9 is used).
    explicit PaintedTextWindows(QSize size) : m_size(size) {}
    void Add(const Text& text) { m_texts.append(text); }
    // One centred text in white (a template previewed by its name).
    static Text CentredText(const QString& text);
    // Every text a style file describes, each with its own rectangle and record; false (nothing
    // added) when the file is missing, does not parse or describes no text.
    bool AddStyleFile(const QString& styleFile);

    int Count() const override { return int(m_texts.size()); }
    bool ShowRect(int i, SLIDE_RECT& rc) const override;
    RD_VE_TEXT_PARAM TextParam(int i) const override;
    QString SaveImage(int i, const QString& file) const override;

private:
    QSize m_size;
    QList<Text> m_texts;
};

// Paints one text of an item again from its record and rectangle: its picture for a player of
// size player and its full-size picture for the output frame, written as <stem>.png and
// <stem>_full.png. On success the text takes both paths; returns the picture's pixel size,
// empty (the text unchanged) when it could not be written.
QSize RenderTextPictures(TTextInfo& text, QSize player, QSize fullFrame, const QString& stem);

} // namespace eb
