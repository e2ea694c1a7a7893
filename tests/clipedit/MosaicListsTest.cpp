// The mosaic and logo lists' one selection: loading, adding, picking and deleting.
#include "clipedit/MosaicLists.h"

#include <gtest/gtest.h>

namespace MosaicListsTest_cpp {

using ce::MosaicLists;
using L = MosaicLists::List;

TEST(MosaicLists, LoadingSelectsTheFirstLogoElseTheFirstMosaic) {
    MosaicLists a;
    const int m0 = a.load(L::Mosaic);
    a.load(L::Mosaic);
    a.finishLoading();
    EXPECT_EQ(a.selected(L::Mosaic), m0);
    EXPECT_TRUE(a.canDelete());

    MosaicLists b;
    b.load(L::Mosaic);
    const int d0 = b.load(L::Delogo);
    b.load(L::Delogo);
    b.finishLoading();
    EXPECT_EQ(b.selected(L::Delogo), d0);
    EXPECT_EQ(b.selected(L::Mosaic), -1);

    MosaicLists none;
    none.finishLoading();
    EXPECT_FALSE(none.canDelete());
    EXPECT_EQ(none.deleteSelected(), -1) << "nothing selected: nothing happens";
}

TEST(MosaicLists, OneSelectionAcrossBothLists) {
    MosaicLists l;
    const int m0 = l.add(L::Mosaic);
    const int m1 = l.add(L::Mosaic);
    EXPECT_EQ(l.selected(L::Mosaic), m1) << "a new rectangle is selected";
    const int d0 = l.add(L::Delogo);
    EXPECT_EQ(l.selected(L::Delogo), d0);
    EXPECT_EQ(l.selected(L::Mosaic), -1) << "the other list's selection is cleared";
    l.select(L::Mosaic, m0);
    EXPECT_EQ(l.selected(L::Mosaic), m0);
    EXPECT_EQ(l.selected(L::Delogo), -1);
    l.select(L::Mosaic, d0); // not in that list
    EXPECT_EQ(l.selected(L::Mosaic), m0);
}

TEST(MosaicLists, DeletingSelectsANeighbour) {
    MosaicLists l;
    const int m0 = l.add(L::Mosaic), m1 = l.add(L::Mosaic);
    const int d0 = l.add(L::Delogo), d1 = l.add(L::Delogo);
    // A mosaic deleted: the last mosaic is selected.
    l.select(L::Mosaic, m0);
    EXPECT_EQ(l.deleteSelected(), m0);
    EXPECT_EQ(l.items(L::Mosaic), QList<int>{m1});
    EXPECT_EQ(l.selected(L::Mosaic), m1);
    // A logo deleted while logos remain: the last logo.
    l.select(L::Delogo, d1);
    EXPECT_EQ(l.deleteSelected(), d1);
    EXPECT_EQ(l.selected(L::Delogo), d0);
    // The last logo deleted: the last mosaic.
    EXPECT_EQ(l.deleteSelected(), d0);
    EXPECT_EQ(l.selected(L::Mosaic), m1);
    // The only mosaic deleted while a logo exists: the last logo.
    const int d2 = l.add(L::Delogo);
    l.select(L::Mosaic, m1);
    EXPECT_EQ(l.deleteSelected(), m1);
    EXPECT_EQ(l.selected(L::Delogo), d2);
    EXPECT_EQ(l.deleteSelected(), d2);
    EXPECT_FALSE(l.canDelete()) << "both lists empty";
}

} // namespace MosaicListsTest_cpp
