/*
 * Builds synthetic DV frames, writes single metadata packs into them, and checks both the fields
 * the camera decoder returns and the text printed from them. A DvFrameBuilder takes packs through
 * SetVauxPack, Decode hands its sequence 6 to DecodeCameraSettings, and the tests compare fields
 * directly or strings through Text. Hand-worked codes pin the scales, and a sweep over byte values
 * pins which codes count as recorded.
 */
#include "plugin/dv/DvCameraSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "plugin/dv/DvMetadata.h"
#include "tests/support/DvFrameBuilder.h"

namespace {

// The pack blocks of a frame built as the decoder reads them.
DvCameraSettings Decode(const DvFrameBuilder& frame, bool* found = nullptr) {
    DvCameraSettings camera;
    // The decoder gets a bare pointer without a length, so the bytes it may read are those
    // sequence6() provides.
    const bool any = DecodeCameraSettings(frame.sequence6().data(), &camera);
    if (found != nullptr) *found = any;
    return camera;
}

using Formatter = void (*)(const DvCameraSettings&, char (&)[kCameraTextSize]);

// The formatter writes a terminated string into the local array; returning std::string copies it
// out before the array goes away.
std::string Text(Formatter format, const DvCameraSettings& camera) {
    char text[kCameraTextSize];
    format(camera, text);
    return text;
}

// The order matters: the camcorder test pairs these by index with its expected strings.
const Formatter kFormatters[] = {FormatIris,         FormatShutter,     FormatGain,  FormatExposureMode,
                                 FormatWhiteBalance, FormatFocus,       FormatZoom,  FormatStabiliser};

// A camcorder's frame: F1.5, full auto exposure, gain step 3, auto white balance,
// manual focus at 2.5 m, stabiliser on, 48 mm with the electronic zoom on at x2.5,
// 1/100 s; the packs where a camcorder's optional VAUX area may hold them.
DvFrameBuilder CamcorderFrame() {
    DvFrameBuilder frame(true);
    // Iris 0xC5 has 5 in its low six bits, F1.5. In 0x03 the high nibble 0 is full auto and the
    // low nibble is gain 3. In 0x1F the top three bits 0 are auto white balance, and the five ones
    // leave the balance itself unrecorded. The focus byte has its top bit set for manual, then 25
    // times ten to the power 1, 250 cm. Zoom 0x25 is 2 and 5 tenths with the top bit clear for on.
    // Shutter bytes 100 and 0x80 give 100, the top bit being left out.
    frame.SetRecording(2003, 8, 15, 14, 0, 0)
        .SetVauxPack(0, 4, 0x70, 0xC5, 0x03, 0x1F, 0x80 | 25 << 2 | 1)
        .SetVauxPack(1, 7, 0x71, 0xFF, 0x7F, 48 << 1, 0x25)
        .SetVauxPack(2, 14, 0x7F, 0xFF, 0xFF, 100, 0x80);
    return frame;
}

TEST(DvCameraSettingsTest, CamcorderPacksDecodeToTheirValues) {
    bool found = false;
    const DvCameraSettings camera = Decode(CamcorderFrame(), &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(camera.iris, DvIris::FNumber);
    EXPECT_EQ(camera.fnumberTenths, 15);
    EXPECT_EQ(camera.exposure, DvExposureMode::FullAuto);
    EXPECT_EQ(camera.gain, 3);
    EXPECT_EQ(camera.whiteBalanceMode, DvWhiteBalanceMode::Auto);
    EXPECT_EQ(camera.whiteBalance, DvWhiteBalance::NotRecorded);
    EXPECT_EQ(camera.focus, DvFocusMode::Manual);
    EXPECT_EQ(camera.focusCentimetres, 250);
    EXPECT_EQ(camera.stabiliser, DvSwitch::On);
    EXPECT_EQ(camera.focalMillimetres, 48);
    EXPECT_EQ(camera.electronicZoom, DvSwitch::On);
    EXPECT_EQ(camera.zoomTenths, 25);
    EXPECT_FALSE(camera.zoomAtLeast);
    EXPECT_EQ(camera.shutterDenominator, 100);

    const char* const expected[] = {"F1.5",    "1/100",   "gain 3",     "AE auto",
                                    "WB auto", "MF 2.5m", "48mm x2.5",  "IS on"};
    // The bound comes from the expected strings, so they and kFormatters have to keep the same
    // length and order.
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(kFormatters[i], camera), expected[i]);
    }
}

TEST(DvCameraSettingsTest, FrameWithoutCameraPacksRecordsNothing) {
    // A frame as ffmpeg writes it: source, control, date and time packs only.
    DvFrameBuilder frame(false);
    frame.SetRecording(2002, 5, 7, 9, 3, 7).SetVauxPack(0, 0, 0x60, 0xFF, 0xFF, 0xE0, 0xFF);
    // Starts as true so that the false checked below must come from the decoder.
    bool found = true;
    const DvCameraSettings camera = Decode(frame, &found);
    EXPECT_FALSE(found);
    for (Formatter format : kFormatters) EXPECT_EQ(Text(format, camera), "");
    EXPECT_EQ(camera.fnumberTenths, kDvNotRecorded);
    EXPECT_EQ(camera.shutterDenominator, kDvNotRecorded);
}

TEST(DvCameraSettingsTest, IrisCodesGiveFNumbersOrTheirSpecialMeanings) {
    // The F-number is 2 to the power code / 8: code 8 gives 2.0, code 13 gives 3.08, printed F3.1.
    // From ten upwards no decimal is printed, so code 27, about 10.4, reads F10. The three codes
    // after 0x3C are not on this scale.
    const struct {
        uint8_t code;
        const char* text;
    } cases[] = {{0, "F1.0"},  {4, "F1.4"},  {5, "F1.5"},  {8, "F2.0"},    {13, "F3.1"},
                 {16, "F4.0"}, {26, "F9.5"}, {27, "F10"},  {28, "F11"},    {36, "F23"},
                 {60, "F181"}, {0x3D, "F<1.0"}, {0x3E, "iris closed"}, {0x3F, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        DvFrameBuilder frame(true);
        // The two bits above the code are ones in a conforming pack; they are not looked at.
        frame.SetVauxPack(0, 0, 0x70, c.code, 0xFF, 0xFF, 0xFF);
        EXPECT_EQ(Text(FormatIris, Decode(frame)), c.text);
        // Same slot as before, now with the two upper bits set; the text has to stay the same.
        frame.SetVauxPack(0, 0, 0x70, 0xC0 | c.code, 0xFF, 0xFF, 0xFF);
        EXPECT_EQ(Text(FormatIris, Decode(frame)), c.text);
    }
    // Each eighth of a stop opens the iris further.
    int previous = 0;
    // Neighbouring codes must stay distinct even in whole tenths, which is tightest at the low
    // end: codes 0, 1 and 2 are about 10, 10.9 and 11.9 tenths. Starting from 0 also demands a
    // positive value for code 0.
    for (uint8_t code = 0; code <= 0x3C; ++code) {
        DvFrameBuilder frame(true);
        frame.SetVauxPack(0, 0, 0x70, code, 0xFF, 0xFF, 0xFF);
        const int tenths = Decode(frame).fnumberTenths;
        EXPECT_GT(tenths, previous) << int(code);
        previous = tenths;
    }
}

TEST(DvCameraSettingsTest, FocusZoomAndShutterScales) {
    const struct {
        // The top bit is manual focus, the next five bits a number and the low two a power of ten
        // in centimetres: 12 << 2 | 2 is 12 x 100 cm, printed 12m. With the low seven bits all
        // ones the distance is unknown and only the mode is printed.
        uint8_t focus;  // PC4 of consumer camera 1
        const char* text;
    } focusCases[] = {{0x80 | 5 << 2 | 1, "MF 50cm"}, {0x00 | 30 << 2 | 3, "AF 300m"}, {0x00 | 12 << 2 | 2, "AF 12m"},
                      {0x00 | 9 << 2 | 2, "AF 9.0m"}, {0x7F, "AF"},                    {0xFF, "MF"}};
    for (const auto& c : focusCases) {
        SCOPED_TRACE(int(c.focus));
        DvFrameBuilder frame(true);
        frame.SetVauxPack(1, 2, 0x70, 0xFF, 0xFF, 0xFF, c.focus);
        EXPECT_EQ(Text(FormatFocus, Decode(frame)), c.text);
    }
    const struct {
        // The focal length is the upper seven bits, times ten if the low bit is set: 40 << 1 | 1
        // is 400 mm. Zoom holds units in bits 6 to 4 and tenths in the low nibble, so 0x1A has no
        // valid tenths digit. 0x90 is x1.0 with the top bit saying off, so no zoom is printed.
        uint8_t focal, zoom;  // PC3 and PC4 of consumer camera 2
        const char* text;
    } zoomCases[] = {{0xFF, 0xFF, ""},        {40 << 1 | 1, 0xFF, "400mm"},   {0xFF, 0x10, "x1.0"},
                     {0xFF, 0x7E, "x8.0+"},   {0xFF, 0x7F, ""},               {0xFF, 0x1A, ""},
                     {36 << 1, 0x90, "36mm"}, {36 << 1, 0x7F, "36mm"}};
    for (const auto& c : zoomCases) {
        SCOPED_TRACE(testing::Message() << int(c.focal) << " " << int(c.zoom));
        DvFrameBuilder frame(true);
        frame.SetVauxPack(2, 0, 0x71, 0xFF, 0xFF, c.focal, c.zoom);
        EXPECT_EQ(Text(FormatZoom, Decode(frame)), c.text);
    }
    const struct {
        // The denominator is 15 bits, the high byte without its top bit and then the low byte:
        // 0x27 and 0x10 make 0x2710, 10000. All ones means not recorded, and zero prints nothing
        // either.
        uint8_t low, high;  // PC3 and PC4 of the shutter pack
        const char* text;
    } shutterCases[] = {{50, 0x80, "1/50"}, {0x10, 0x27, "1/10000"}, {0xFF, 0x7F, ""}, {0xFF, 0xFF, ""}, {0, 0, ""}};
    for (const auto& c : shutterCases) {
        SCOPED_TRACE(testing::Message() << int(c.low) << " " << int(c.high));
        DvFrameBuilder frame(true);
        frame.SetVauxPack(0, 14, 0x7F, 0xFF, 0xFF, c.low, c.high);
        EXPECT_EQ(Text(FormatShutter, Decode(frame)), c.text);
    }
}

// Every value of every data byte of every camera pack, the other bytes saying "no
// information": a field is recorded exactly when its code is defined, and what
// is printed then comes from that code alone.
TEST(DvCameraSettingsTest, EveryByteValueOfEveryPackGivesOnlyDefinedFields) {
    // Three packs, four data bytes and 256 values make 3072 frames, each with one pack in which a
    // single byte varies.
    const uint8_t headers[] = {0x70, 0x71, 0x7F};
    for (uint8_t header : headers) {
        for (int byte = 1; byte <= 4; ++byte) {
            for (int value = 0; value < 256; ++value) {
                SCOPED_TRACE(testing::Message() << std::hex << int(header) << " PC" << byte << " = " << value);
                uint8_t pc[5] = {header, 0xFF, 0xFF, 0xFF, 0xFF};
                pc[byte] = static_cast<uint8_t>(value);
                DvFrameBuilder frame(true);
                frame.SetVauxPack(1, 9, pc[0], pc[1], pc[2], pc[3], pc[4]);
                const DvCameraSettings c = Decode(frame);
                const uint8_t v = static_cast<uint8_t>(value);
                for (Formatter format : kFormatters) EXPECT_LT(Text(format, c).size(), kCameraTextSize);

                const bool camera1 = header == 0x70, camera2 = header == 0x71, shutter = header == 0x7F;
                // Each expected code falls back to all ones, which is what an 0xFF byte holds, so
                // the same checks also cover the passes where another byte or another pack is
                // varied.
                const uint8_t iris = camera1 && byte == 1 ? v & 0x3F : 0x3F;
                EXPECT_EQ(c.iris == DvIris::NotRecorded, iris == 0x3F);
                EXPECT_EQ(c.fnumberTenths != kDvNotRecorded, iris <= 0x3C);
                const uint8_t ae = camera1 && byte == 2 ? v >> 4 : 0xF;
                EXPECT_EQ(c.exposure == DvExposureMode::NotRecorded, ae > 4);
                EXPECT_EQ(Text(FormatExposureMode, c).empty(), ae > 4);
                const uint8_t agc = camera1 && byte == 2 ? v & 0xF : 0xF;
                EXPECT_EQ(c.gain, agc == 0xF ? kDvNotRecorded : agc);
                const uint8_t wbMode = camera1 && byte == 3 ? v >> 5 : 7;
                const uint8_t wb = camera1 && byte == 3 ? v & 0x1F : 0x1F;
                EXPECT_EQ(c.whiteBalanceMode == DvWhiteBalanceMode::NotRecorded, wbMode > 3);
                EXPECT_EQ(c.whiteBalance == DvWhiteBalance::NotRecorded, wb > 6);
                // The text hangs on the mode alone: 0xE0 records a balance of 0 but has the
                // undefined mode 7, so nothing is printed.
                EXPECT_EQ(Text(FormatWhiteBalance, c).empty(), wbMode > 3);
                // The focus mode bit is always a value once the pack is there.
                EXPECT_EQ(c.focus == DvFocusMode::NotRecorded, !camera1);
                const uint8_t focus = camera1 && byte == 4 ? v & 0x7F : 0x7F;
                EXPECT_EQ(c.focusCentimetres == kDvNotRecorded, focus == 0x7F);
                if (focus != 0x7F) {
                    // 31 with exponent 3 is the all-ones code, so the farthest distance is 30 x
                    // 1000 cm.
                    EXPECT_LE(c.focusCentimetres, 30000);
                }

                EXPECT_EQ(c.stabiliser == DvSwitch::NotRecorded, !camera2);
                const uint8_t focal = camera2 && byte == 3 ? v : 0xFF;
                EXPECT_EQ(c.focalMillimetres == kDvNotRecorded, focal == 0xFF);
                const uint8_t zoom = camera2 && byte == 4 ? v & 0x7F : 0x7F;
                // 0x7E is defined although its low nibble is no digit. It stands for x8.0 or more,
                // hence the limit of 80 below; the largest plain code, 0x79, gives 79.
                const bool zoomDefined = zoom == 0x7E || (zoom != 0x7F && (zoom & 0x0F) <= 9);
                EXPECT_EQ(c.zoomTenths != kDvNotRecorded, zoomDefined);
                if (zoomDefined) {
                    EXPECT_LE(c.zoomTenths, 80);
                }

                // The byte that is not varied stays all ones, so speed cannot reach 0 in this
                // sweep; the shutter table in the scales test holds that case. The first two data
                // bytes of this pack yield no setting.
                uint32_t speed = 0x7FFF;
                if (shutter && byte == 3) speed = 0x7F00 | v;
                if (shutter && byte == 4) speed = (v & 0x7Fu) << 8 | 0xFF;
                EXPECT_EQ(c.shutterDenominator == kDvNotRecorded, speed == 0x7FFF || speed == 0);
                EXPECT_EQ(Text(FormatShutter, c).empty(), c.shutterDenominator == kDvNotRecorded);
            }
        }
    }
}

TEST(DvCameraSettingsTest, FirstPackOfEachKindIsUsedWhereverItStands) {
    DvFrameBuilder frame(true);
    // Slot 13 is written second but stands first, so its F1.5 wins over the F2.0 in slot 14. The
    // pack then added at the very front, code 0 for F1.0, takes over from both.
    frame.SetVauxPack(2, 14, 0x70, 0xC8, 0xFF, 0xFF, 0xFF).SetVauxPack(2, 13, 0x70, 0xC5, 0xFF, 0xFF, 0xFF);
    EXPECT_EQ(Decode(frame).fnumberTenths, 15);
    frame.SetVauxPack(0, 0, 0x70, 0xC0, 0xFF, 0xFF, 0xFF);
    EXPECT_EQ(Decode(frame).fnumberTenths, 10);
}

}  // namespace
