#pragma once
// The ten-band equalizer of a clip: the band table, the preset files of the program folder
// ("AudioMediaEQ/*.json": a display name under "zh_CN" and ten {"gain": dB} entries under "eq"),
// and a clip's choice among the default curve, its custom curve and the presets (SelectEQdata).
#include "timeline/ImageVideo.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace ce {

inline constexpr int kEqBands = 10;
inline constexpr int kEqArraySize = 32; // the item's arrays: the ten bands, then zeros
inline constexpr float kEqMaxGain = 18.0f;
inline constexpr std::array<int, kEqBands> kEqFrequencies{31,   63,   125,  250,  500,
                                                          1000, 2000, 4000, 8000, 16000};
// The dialog's band labels.
inline constexpr std::array<const char*, kEqBands> kEqBandLabels{"31", "63", "125", "250", "500",
                                                                 "1K", "2K", "4K",  "8K",  "16K"};

// A text of the language file: section, key, and the text when the key is missing.
QString LangText(const char* section, const char* key, const char* fallback);

// The folder of the shipped presets (in the program's data folder), with a trailing '/'.
QString EqPresetFolder();

// The ".json" files of the folder (any case), sorted by file name; empty for a missing folder.
QStringList EqPresetFiles(const QString& folder);

// GetEQPresetDisplayName: the string under "zh_CN"; false (name unchanged) for a missing or
// broken file.
bool GetEQPresetDisplayName(const QString& file, QString& name);

// ReadDataFromJson: the preset's gains into gains (at least ten entries, made so). Each element
// of "eq" gives the next band's "gain", as a number or as numeric text in the C locale, clamped
// to ±18 dB; an element without a readable gain leaves its band; at most ten bands. False (gains
// unchanged) for a missing or broken file.
bool ReadDataFromJson(const QString& file, QVector<float>& gains);

// The equalizer list: the default entry, the custom entry, then the display name of every
// readable preset in file-name order.
QStringList EqualizerEntries(const QString& defaultText, const QString& customText, const QString& folder);

// SelectEQdata: the equalizer now with the gains in force for list entry index (0 default: zeros,
// 1 its custom curve, else the preset named entryText, whose name is kept with the index). A
// preset no longer found leaves the gains as they were. Nothing is written or sent: the caller
// hands the result to the timeline's editor, which writes the item and has the engine follow.
TAudioEqState SelectEQdata(const TAudioEqState& now, int index, const QString& entryText,
                           const QString& folder);

} // namespace ce
