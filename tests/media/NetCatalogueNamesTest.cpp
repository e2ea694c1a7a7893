// The catalogue's names in the interface language, the hint of an online tile, and the reading
// of a favourites file against a kind's tiles.
#include "media/NetCatalogueNames.h"
#include "core/SizeText.h"
#include "media/NetFavorites.h"
#include "media/NetMaterialTileInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace NetCatalogueNamesTest_cpp {

// The lookup makes no fallback of its own: an empty name, a missing language, an absent list and
// unreadable JSON all give an empty string, and the choice of another name is left to the caller.
TEST(NetCatalogueNames, PickNameByLanguage) {
    const QString aliases = QString::fromUtf8(R"({"zh-CN":"暖色","en-US":"Warm","de-DE":""})");
    struct Case {
        const char* code;
        QString aliases;
        QString expected;
    } const cases[] = {
        {"zh-CN", aliases, QString::fromUtf8("暖色")},
        {"en-US", aliases, "Warm"},
        {"de-DE", aliases, ""},      // present but empty
        {"fr-FR", aliases, ""},      // missing
        {"en-US", "", ""},           // no list
        {"en-US", "[\"Warm\"]", ""}, // not an object
        {"en-US", "{broken", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickNameByLanguage(c.code, c.aliases), c.expected)
            << c.code << " " << c.aliases.toStdString();
}

// A tile's name: the list's name for the language, else the display name, else the name; a
// language the list lacks never keeps the name of the language shown before.
TEST(NetCatalogueNames, MaterialNameInLanguage) {
    // The sources of a name are taken away one at a time: first the list has the language, then
    // only strNickName is left to use, then only strName.
    TMaterialNetInfo info;
    info.strName = "grain";
    info.strNickName = "Film grain";
    info.strNickNameListJson = QString::fromUtf8(R"({"zh-CN":"胶片颗粒","zh-TW":"膠片顆粒","de-DE":""})");
    // The two Chinese variants have different names, so a match on the "zh" part alone would fail
    // one of these checks.
    EXPECT_EQ(MaterialNameInLanguage("zh-CN", info), QString::fromUtf8("胶片颗粒"));
    EXPECT_EQ(MaterialNameInLanguage("zh-TW", info), QString::fromUtf8("膠片顆粒"));
    EXPECT_EQ(MaterialNameInLanguage("en", info), "Film grain");
    EXPECT_EQ(MaterialNameInLanguage("de-DE", info), "Film grain") << "empty in the list";
    info.strNickName.clear();
    EXPECT_EQ(MaterialNameInLanguage("en", info), "grain");
    // zh-CN had a name in the list until now. With the JSON broken and strNickName empty, the
    // lookup runs through to strName instead of failing.
    info.strNickNameListJson = "{broken";
    EXPECT_EQ(MaterialNameInLanguage("zh-CN", info), "grain");
}

TEST(NetCatalogueNames, RefreshCategoryLabelNames) {
    // The text passed in already carries its count, as in "Warm(4)", in the form that a label has
    // before the language changes.
    auto label = [](const QString& category, const QString& text, int count, const QString& aliases = {},
                    bool favorites = false) {
        TNetCategoryInfo l;
        l.strCategory = category;
        l.strText = text;
        l.nMaterialCount = count;
        l.strNickNameListJson = aliases;
        l.bFavorites = favorites;
        return l;
    };
    QList<TNetCategoryInfo> labels{
        label(kCategoryAll, "All(7)", 7),
        label(kCategoryFavorites, "Favorites(2)", 2, {}, true),
        label("3", "Warm(4)", 4, R"({"de-DE":"Warm-de"})"),
        label("4", "Cold(0)", 0, R"({"de-DE":"Kalt"})"),
        label("5", "Other(3)", 3, R"({"en-US":"Other"})"),
    };
    // The list is changed in place. The "all" and favourites labels take the two names passed
    // here, the others look in their own alias list, and the count is put back in brackets: "Kalt"
    // with 0 becomes "Kalt(0)". Category 5 has no de-DE name, so its old text stays.
    RefreshCategoryLabelNames(labels, "de-DE", "Alle", "Favoriten");
    QStringList texts;
    for (const TNetCategoryInfo& l : labels)
        texts << l.strText;
    EXPECT_EQ(texts, QStringList({"Alle(7)", "Favoriten(2)", "Warm-de(4)", "Kalt(0)", "Other(3)"}));
}

TEST(NetTileHint, ByKindAndState) {
    // The order matters, as the fields are filled by position: the download, apply and drag hints,
    // then the prefix put before a failure.
    const TNetTileHintTexts texts{"Click to download", "Click to apply", "Drag onto the timeline", "Failed:"};
    TAddVideoInfo info;
    info.nFileSize = 2048;
    // Counted in microseconds: 61500000 / 1000000 = 61.5 s. Audio shows it as 00:01:01.50, while a
    // sticker drops the fraction and shows 00:01:01.
    info.nTotalTime = 61500000; // 1:01.5
    struct Case {
        int kind;
        bool available;
        QString failure;
        QStringList lines;
    } const cases[] = {
        {NET_KIND_FILTER, false, "", {"N", "Click to download"}},
        {NET_KIND_FILTER, false, "HTTP 404", {"N", "Click to download", "Failed: HTTP 404"}},
        {NET_KIND_FILTER, true, "", {"N", "Drag onto the timeline"}},
        {NET_KIND_MEDIA_ANIMATION, true, "", {"N", "Click to apply"}},
        {NET_KIND_AUDIO, true, "", {"N", FormatByteSize(2048), "00:01:01.50"}},
        {NET_KIND_STICKER, true, "", {"N", FormatByteSize(2048), "00:01:01"}},
    };
    // Splitting at "\r\n" compares the number of lines too, so a blank line left by an empty
    // failure text would be caught.
    for (const Case& c : cases)
        EXPECT_EQ(NetTileHint(c.kind, "N", c.available, c.failure, info, texts).split("\r\n"), c.lines)
            << c.kind << " " << c.available;
}

TEST(NetFavorites, LoadFavoritesMarksTilesAndKeepsTheRest) {
    QTemporaryDir dir;
    const QString file = dir.filePath("FavoritesFilter.js");
    QList<TMaterialNetInfo> favorites;
    // "a" is saved twice to show how duplicates are treated, and "x" has no tile below.
    for (auto [id, category] : {std::pair{"a", "1"}, std::pair{"x", "2"}, std::pair{"a", "1"}}) {
        TMaterialNetInfo f;
        f.nType = 2;
        f.strID = id;
        f.strCategory = category;
        favorites << f;
    }
    ASSERT_TRUE(SaveFavorites(file, favorites, "9.9"));
    QList<TMaterialNetInfo> tiles;
    // "a" comes second here, so its index 1 can't be mistaken for its position 0 among the
    // favourites.
    for (const char* id : {"b", "a"}) {
        TMaterialNetInfo t;
        t.nType = 2;
        t.strID = id;
        t.strCategory = "1";
        tiles << t;
    }
    QList<TFavoriteEntry> unmatched;
    // The result holds tile indexes, one for each matched entry: both entries for "a" find tile 1,
    // giving {1, 1} with the duplicate kept. "x" matches nothing and goes to unmatched, so a later
    // save can still include it.
    EXPECT_EQ(LoadFavorites(file, tiles, &unmatched), QList<int>({1, 1}));
    ASSERT_EQ(unmatched.size(), 1);
    EXPECT_EQ(unmatched[0].strID, "x");
    // The unmatched entry still carries its details, from which the full record, here with
    // category "2", can be rebuilt without a tile.
    EXPECT_EQ(FavoriteEntryInfo(unmatched[0]).strCategory, "2");
    // The unmatched list may be left out, and a missing file reads as no favourites.
    EXPECT_TRUE(LoadFavorites(dir.filePath("missing.js"), tiles).isEmpty());
}

} // namespace NetCatalogueNamesTest_cpp
