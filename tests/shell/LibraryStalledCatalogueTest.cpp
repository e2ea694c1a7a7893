// A catalogue server that takes its time: the filter tab of the running main window shows what the
// cache and the starter set hold at once, with a line saying that the server is being asked; the
// server's answer then brings the tiles up to date without doubling any, and the line goes. A
// request that fails leaves the cached tiles.
#include "shell/LibraryWindow.h"
#include "widgets/FormSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <atomic>
#include <memory>

namespace LibraryStalledCatalogueTest_cpp {

using namespace editing;
using testsupport::HttpReply;
using testsupport::HttpRequest;

namespace {

struct StalledCatalogue : CatalogueWindow {
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
    // The filter categories' reply: the head, then nothing until released; or no answer at all
    // (the server closes with an error once released).
    bool failing = false;
    QByteArray categories, list;

    void prepareCache() override {
        categories = mdtest::reply({QJsonObject{{"id", 1}, {"name", "Basic"}}});
        // "Warm" stays, "Cold" is no longer listed, "Bright" is new.
        QJsonArray basic;
        for (const char* name : {"Warm", "Bright"})
            basic.append(QJsonObject{{"name", name},
                                     {"id", QString("id_") + name},
                                     {"file_package", server.baseUrl() + "/p/" + name + ".zip"}});
        list = mdtest::reply(basic);
        server.setOverride([this](const HttpRequest& r) {
            const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
            if (body.value("type").toString() != "filter")
                return HttpReply{404, "text/html", "<h1>404</h1>"};
            if (r.target == "/api/v2/category") {
                HttpReply held{failing ? 500 : 200, "application/json",
                               failing ? std::string("<h1>500</h1>") : categories.toStdString()};
                held.holdAfter = 0;
                held.release = release;
                return held;
            }
            if (r.target == "/api/v2/material" && body.value("category_id").toInt() == 1)
                return HttpReply{200, "application/json", list.toStdString()};
            return HttpReply{404, "text/html", "<h1>404</h1>"};
        });
    }
    // The starter set is listed beside the cache and the server here.
    void beforeShow() override {}

    QStringList shownNames() {
        QStringList names;
        const auto tiles = w->m_netMaterials->Tiles(2);
        for (int i : panel(2)->ShownTiles())
            names << tiles[i].info.strName;
        return names;
    }
    // The starter filters (ids of the program's own categories).
    int starterTiles() {
        int n = 0;
        for (const TNetMaterialTile& t : w->m_netMaterials->Tiles(2))
            n += t.info.strCategory != "1" ? 1 : 0;
        return n;
    }
    // Shows the filter tab and waits until it shows the cache's and the starter set's tiles while
    // the server holds its answer.
    void waitForCachedTiles() {
        QTest::mouseClick(tabLabel("lblTabFilter"), Qt::LeftButton);
        QLabel* note = panel(2)->AskingNote();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return note->isVisible() && shownNames().contains("Cold") && starterTiles() >= 10; },
            15000));
        EXPECT_FALSE(release->load());
        EXPECT_EQ(note->text(), FormText("frmMain", "strAskingCatalogueServer"));
        EXPECT_FALSE(note->text().isEmpty());
        EXPECT_TRUE(shownNames().contains("Warm"));
        EXPECT_FALSE(shownNames().contains("Bright"));
        EXPECT_EQ(int(shownNames().size()), 2 + starterTiles());
        EXPECT_TRUE(w->m_netMaterials->IsKindLoading(2));
    }
};

} // namespace

TEST_F(StalledCatalogue, TheCachedTilesShowWhileTheServerIsAskedAndItsAnswerReplacesThem) {
    waitForCachedTiles();
    const int starter = starterTiles();
    const int warm = tileNamed(2, "Warm");
    release->store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->m_netMaterials->IsKindLoading(2); }, 20000));
    QLabel* note = panel(2)->AskingNote();
    EXPECT_FALSE(note->isVisible());
    const QStringList names = shownNames();
    // The server's materials and the starter set, each once.
    EXPECT_TRUE(names.contains("Warm"));
    EXPECT_TRUE(names.contains("Bright"));
    EXPECT_FALSE(names.contains("Cold"));
    EXPECT_EQ(int(QSet<QString>(names.begin(), names.end()).size()), int(names.size()));
    EXPECT_EQ(int(names.size()), 2 + starter);
    EXPECT_EQ(starterTiles(), starter);
    // A tile shown from the cache keeps its place.
    EXPECT_EQ(tileNamed(2, "Warm"), warm);
    // One label per category.
    QStringList labels;
    for (const TNetCategoryInfo& l : w->m_netMaterials->Labels(2))
        labels << l.strCategory;
    EXPECT_EQ(int(QSet<QString>(labels.begin(), labels.end()).size()), int(labels.size()))
        << labels.join(',').toStdString();
    EXPECT_EQ(labels.count("1"), 1);
    EXPECT_EQ(int(panel(2)->CategoryLabels().size()), int(labels.size()));
}

TEST_F(StalledCatalogue, AFailedRequestLeavesTheCachedTiles) {
    failing = true;
    waitForCachedTiles();
    const QStringList before = shownNames();
    release->store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->m_netMaterials->IsKindLoading(2); }, 20000));
    EXPECT_FALSE(panel(2)->AskingNote()->isVisible());
    EXPECT_EQ(shownNames(), before);
    EXPECT_TRUE(shownNames().contains("Cold"));
}

} // namespace LibraryStalledCatalogueTest_cpp
