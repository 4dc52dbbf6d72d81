// ctest: registry
#include "plugin/settings/FormatListStore.h"

#include <gtest/gtest.h>

#include <cstring>

#include "plugin/caption/FormatLists.h"
#include "tests/support/RegistryFixture.h"

namespace {

using FormatListStoreTest = CleanSettingsKeyTest;

TEST_F(FormatListStoreTest, EmptyRegistryHoldsTheBuiltInSlots) {
    LoadFormatLists();
    EXPECT_EQ(dateFormatCount, 2u);
    EXPECT_EQ(timeFormatCount, 2u);
    // The first built-in entry is a single space, not an empty string; an empty string marks an
    // unused slot, as index 2 shows.
    EXPECT_STREQ(dateFormats[0], " ");
    EXPECT_STREQ(dateFormats[1], "dd.MM.yy");
    EXPECT_STREQ(timeFormats[0], " ");
    EXPECT_STREQ(timeFormats[1], "HH':'mm':'ss");
    EXPECT_STREQ(dateFormats[2], "");
}

// Loading closes gaps: df03 and df06 land in slots 2 and 3, so a value's number need not match its
// slot after loading.
TEST_F(FormatListStoreTest, MissingValuesLeaveNoGap) {
    PutStringValue("df03", "yyyy-MM-dd");
    PutStringValue("df06", "dddd");
    PutStringValue("tf02", "HH:mm");
    PutStringValue("tf04", std::string(40, 'h').c_str());  // too long for a slot: absent
    LoadFormatLists();
    ASSERT_EQ(dateFormatCount, 4u);
    EXPECT_STREQ(dateFormats[2], "yyyy-MM-dd");
    EXPECT_STREQ(dateFormats[3], "dddd");
    // Two built-in entries and tf02; the overlong tf04 takes no slot.
    ASSERT_EQ(timeFormatCount, 3u);
    EXPECT_STREQ(timeFormats[2], "HH:mm");
}

TEST_F(FormatListStoreTest, SaveRemovesStaleSlots) {
    PutStringValue("df02", "a");
    PutStringValue("df03", "b");
    PutStringValue("df04", "c");
    PutStringValue("tf05", "stale");
    LoadFormatLists();
    ASSERT_EQ(dateFormatCount, 5u);
    // The editor removed the last user date format.
    std::memset(dateFormats[4], 0, kFormatSize);
    // The count goes down together with the cleared slot; saving must then delete df04.
    dateFormatCount = 4;
    SaveFormatLists();
    EXPECT_EQ(StringValue("df02"), "a");
    EXPECT_EQ(StringValue("df03"), "b");
    EXPECT_FALSE(ValueExists("df04"));
    // Loading moved tf05 into slot 2, so saving writes it as tf02 and removes the old name.
    EXPECT_EQ(StringValue("tf02"), "stale");
    EXPECT_FALSE(ValueExists("tf05"));
}

}  // namespace
