#include "ui/lang/escapes.h"

#include <gtest/gtest.h>

namespace ipcam {
namespace {

// The escapes are expanded one after another, each over the whole text, in the order
// $b, $c, $n, $$, $t; the expected texts follow from that order.
TEST(ExpandEscapes, ExpandsInTheFormatsOrder)
{
    struct Case { const char* in; const char* out; };
    for (const Case& c : {
             Case{"a$bb", "a b"},
             Case{"x$cy", "x=y"},
             Case{"one$ntwo", "one\r\ntwo"},
             Case{"5$$", "5$"},
             Case{"a$tb", "a\tb"},
             Case{"$$t", "\t"},      // "$$" becomes "$" before "$t" is expanded
             Case{"$$b", "$ "},      // "$b" is expanded first, inside the doubled sign
             Case{"$$n", "$\r\n"},
             Case{"$$$$", "$$"},
             Case{"$$$t", "$\t"},
             Case{"$B$C$N$T", "$B$C$N$T"}, // letter case matters
             Case{"$", "$"},
             Case{"a$", "a$"},
             Case{"$x", "$x"},
             Case{"", ""},
             Case{"Error: no DDNS account setting.$n$nPlease check.",
                  "Error: no DDNS account setting.\r\n\r\nPlease check."},
         }) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ExpandEscapes(c.in), c.out);
    }
}

TEST(ReplaceAll, ReplacesLeftToRightWithoutOverlap)
{
    EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("bin|*.bin", "bin", "pk2"), "pk2|*.pk2");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

} // namespace
} // namespace ipcam
