/*
 * Runs format pictures through CheckPicture and compares both the verdict and the full error text.
 * The cases sit on the edges of the rules: 28 characters pass and 29 don't, and an empty picture
 * gets the same message as one the system code page can't hold.
 */
#include "tools/stamp/options/FormatChoice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A picture from the command line is taken only when the plug-in can show it.
TEST(FormatChoiceTest, PicturesAreCheckedAsThePluginFormatsThem) {
    struct Case {
        PictureList list;
        std::string picture;
        const char* error;  // empty: accepted
    };
    // The last picture has three Cyrillic letters in UTF-8, so its refusal rests on a system code
    // page without them.
    const Case cases[] = {
        {PictureList::Date, "yyyy-MM-dd", ""},
        {PictureList::Date, "dddd d MMMM yyyy", ""},
        {PictureList::Time, "HH:mm:ss", ""},
        {PictureList::Time, "%9 min", ""},
        {PictureList::Date, std::string(28, 'y'), ""},
        {PictureList::Date, std::string(29, 'y'),
         "the picture \"yyyyyyyyyyyyyyyyyyyyyyyyyyyyy\" is longer than 28 characters"},
        {PictureList::Date, "", "the picture \"\" is empty or has characters outside the system code page"},
        {PictureList::Time, "\xD1\x87\xD0\xB0\xD1\x81 HH",
         "the picture \"\xD1\x87\xD0\xB0\xD1\x81 HH\" is empty or has characters outside the system code page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        std::string error;
        EXPECT_EQ(CheckPicture(c.list, c.picture, &error), *c.error == '\0');
        // An accepted picture must leave the error string empty, as it was passed in.
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
