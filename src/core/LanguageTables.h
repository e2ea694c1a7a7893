#pragma once
// The program's languages: the index is the language number. The names are also
// the base names of the language files ("Lang/English.ini").
#include <QString>

inline constexpr int kLanguageCount = 14;

inline constexpr const char* LanguageNames[kLanguageCount] = {"Chinese(Simplified)",
                                                              "Chinese(Traditional)",
                                                              "English",
                                                              "Indonesian",
                                                              "Turkish",
                                                              "German",
                                                              "French",
                                                              "Spanish",
                                                              "Portuguese",
                                                              "Japanese",
                                                              "Korean",
                                                              "Polish",
                                                              "Dutch",
                                                              "Italian"};

inline constexpr const char* LanguageCodes[kLanguageCount] = {"zh-CN", "zh-TW", "en-US", "id-ID", "tr-TR",
                                                              "de-DE", "fr-FR", "es-ES", "pt-PT", "ja-JP",
                                                              "ko-KR", "pl-PL", "nl-NL", "it-IT"};

// Index of a language file by its name ("Lang/German.ini", "Vantelo_German.ini"),
// case ignored; 2 (English) when unknown.
int LanguageIndexFromFileName(const QString& path);
// Index of the code, compared exactly (case matters); 0 when unknown.
int LanguageCodeIndex(const QString& code);
