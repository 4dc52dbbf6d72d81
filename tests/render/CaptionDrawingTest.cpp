#include "plugin/render/CaptionDrawing.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The kept drawing serves one frame at a time. A frame drawn while another holds it
// gets one of its own, whether on another thread or inside that frame on the same
// thread (the lock lets the thread that holds it in again); the next frame gets the
// kept one back.
TEST(CaptionDrawingTest, KeptDrawingServesOneFrameAtATime) {
    CCaptionDrawing* kept = nullptr;
    {
        CKeptCaptionDrawing frame;
        kept = &frame.get();
        {
            CKeptCaptionDrawing inner;
            EXPECT_NE(&inner.get(), kept);
        }
        CCaptionDrawing* other = nullptr;
        std::thread([&other] {
            CKeptCaptionDrawing meanwhile;
            other = &meanwhile.get();
        }).join();
        EXPECT_NE(other, kept);
    }
    {
        CKeptCaptionDrawing next;
        EXPECT_EQ(&next.get(), kept);
    }
    ForgetKeptCaptionDrawing();
}

}  // namespace
