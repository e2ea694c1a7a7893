/*
 * Checks two promises of an owning list against one-letter elements, whose names joined in list
 * order spell out the arrangement. The first test feeds wanted places through arrange and compares
 * the resulting word. The second applies one kind of change after another to the same list and
 * collects the stamps in a set, so a stamp used before is noticed as well as one left unchanged.
 */
#include "timeline/OwnedList.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace OwnedListTest_cpp {

using tl::OwnedList;

namespace {

struct Named {
    char name;
};

// The list owns what it is given, so callers keep no pointers except those they read back from it.
OwnedList<Named> listOf(const std::string& names) {
    OwnedList<Named> l;
    for (char c : names)
        l.append(std::make_unique<Named>(Named{c}));
    return l;
}

std::string namesOf(const OwnedList<Named>& l) {
    std::string s;
    for (const Named* n : l)
        s += n->name;
    return s;
}

} // namespace

// Undo puts items at their recorded places while the others keep their order in the places left.
TEST(OwnedList, ArrangePutsNamedElementsAtTheirPlacesAndKeepsTheOthersInOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, char>> wanted; // place, element
        const char* result;
    };
    const Case cases[] = {
        {"nothing named", {}, "abcdef"},
        {"already there", {{1, 'b'}, {4, 'e'}}, "abcdef"},
        {"one to the front", {{0, 'e'}}, "eabcdf"},
        {"one to the back", {{5, 'a'}}, "bcdefa"},
        {"a clip and its neighbours", {{0, 'c'}, {1, 'a'}, {2, 'b'}}, "cabdef"},
        {"two swapped", {{1, 'e'}, {4, 'b'}}, "aecdbf"},
        {"a place named twice: the first wins", {{0, 'f'}, {0, 'e'}}, "fabcde"},
        {"places out of range are passed over", {{-1, 'a'}, {6, 'b'}, {2, 'f'}}, "abfcde"},
        {"an element not in the list is passed over", {{0, 'z'}}, "abcdef"},
    };
    for (const Case& c : cases) {
        OwnedList<Named> l = listOf("abcdef");
        std::vector<std::pair<int, const Named*>> wanted;
        // An element that was never appended stands in for names not found, so the 'z' case hands
        // arrange a pointer foreign to the list.
        Named stranger{'z'};
        for (const auto& [at, name] : c.wanted) {
            const Named* p = &stranger;
            for (const Named* n : l)
                if (n->name == name)
                    p = n;
            wanted.emplace_back(at, p);
        }
        // Elements without a wanted place fill the gaps in order: with e at 1 and b at 4, the
        // others a, c, d, f take 0, 2, 3 and 5, giving "aecdbf".
        l.arrange(wanted);
        EXPECT_EQ(namesOf(l), c.result) << c.what;
    }
}

// What is worked out from a list is kept while its stamp stays: every change gives a new one, and
// no two lists share one.
TEST(OwnedList, EveryChangeGivesTheListAStampNoOtherListHas) {
    OwnedList<Named> a = listOf("abc"), b = listOf("abc");
    std::set<uint64_t> seen{a.stamp(), b.stamp()};
    EXPECT_EQ(seen.size(), 2u);
    auto changes = [&](const char* what, auto&& change) {
        const uint64_t before = a.stamp();
        change();
        EXPECT_NE(a.stamp(), before) << what;
        // insert reports false for a stamp already in the set, which catches an old stamp coming
        // back or the other list's being reused.
        EXPECT_TRUE(seen.insert(a.stamp()).second) << what;
    };
    changes("append", [&] { a.append(std::make_unique<Named>(Named{'d'})); });
    changes("take", [&] { a.takeAt(0); });
    changes("take by predicate", [&] { a.takeIf([](Named* n) { return n->name == 'b'; }); });
    changes("move", [&] { a.move(0, 1); });
    changes("sort", [&] { a.sort([](const Named* x, const Named* y) { return x->name < y->name; }); });
    changes("arrange", [&] { a.arrange({}); });
    const uint64_t kept = a.stamp();
    // The steps so far: abcd, bcd, cd, dc after the move, cd after the sort. The empty arrange
    // moved nothing and still had to give a new stamp.
    EXPECT_EQ(namesOf(a), "cd");
    (void)a.at(0);
    EXPECT_EQ(a.stamp(), kept); // reading changes nothing
    changes("clear", [&] { a.clear(); });
}

} // namespace OwnedListTest_cpp
