// The resources the host and the code read, checked in the built DLL against
// tables written here.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// These tests read the resources of the built DLL and compare them with values spelled out here,
// without calling the plug-in's code. The fixture maps the DLL as a data file for the property
// list and string tests, while the version test opens the file by name. For the property list, the
// Put helpers append to one byte vector in file order, and the finished vector must equal the
// whole resource.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading as a data file maps the DLL without running its entry point or resolving its
        // imports, which is enough for the resource functions.
        module = LoadLibraryExA("fl-Kronex.prm", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override { FreeLibrary(module); }

    std::wstring String(UINT id) {
        // The buffer starts zeroed, so an id that does not exist comes back as an empty string.
        wchar_t text[512] = {};
        LoadStringW(module, id, text, 512);
        return text;
    }

    HMODULE module = nullptr;
};

// Appends a four-character code as the little-endian number the host reads.
void PutCode(std::vector<uint8_t>& bytes, const char* code) {
    // The characters go in last to first: "VFlt" is stored as the bytes t, l, F, V.
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(code[i]));
}

template <typename T>
void Put(std::vector<uint8_t>& bytes, T value) {
    // The value's bytes are copied as they lie in memory, little-endian on Windows. Appending
    // values singly avoids the padding a struct could add.
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// The text must not be longer than field, since field - length is unsigned and would wrap to a
// huge count. "Kronex" in a field of 48 gets 42 zeros.
void PutText(std::vector<uint8_t>& bytes, const char* text, size_t field) {
    const size_t length = std::strlen(text);
    bytes.insert(bytes.end(), text, text + length);
    bytes.insert(bytes.end(), field - length, 0);
}

// A property is a 16-byte header, ending in the data size, followed by the data. Nothing is padded
// here, so callers pass data whose size is already a multiple of four.
void PutProperty(std::vector<uint8_t>& bytes, const char* key, const std::vector<uint8_t>& data) {
    PutCode(bytes, "8BIM");
    PutCode(bytes, key);
    Put<uint32_t>(bytes, 0);
    Put<uint32_t>(bytes, static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
}

std::vector<uint8_t> Pascal(const char* text) {
    std::vector<uint8_t> data{static_cast<uint8_t>(std::strlen(text))};
    PutText(data, text, std::strlen(text) + 1);
    // The size is rounded up to a multiple of four: "Video" takes 1 + 5 + 1 = 7 bytes and grows to
    // 8, while "Kronex" already takes 8.
    data.resize((data.size() + 3) / 4 * 4, 0);
    return data;
}

TEST_F(ResourcesTest, PluginPropertiesAreTheHostsBytes) {
    std::vector<uint8_t> expected;
    Put<uint16_t>(expected, 1);
    Put<uint32_t>(expected, 0);
    // This count matches the nine PutProperty calls below, so adding or removing a property means
    // changing it too.
    Put<uint32_t>(expected, 9);
    std::vector<uint8_t> kind;
    PutCode(kind, "VFlt");
    PutProperty(expected, "kind", kind);
    PutProperty(expected, "name", Pascal("Kronex"));
    PutProperty(expected, "eMNA", Pascal("Kronex"));
    PutProperty(expected, "catg", Pascal("Video"));
    std::vector<uint8_t> pvr, svr, ver, flt, par;
    Put<uint16_t>(pvr, 2);
    Put<uint16_t>(pvr, 3);
    PutProperty(expected, "ePVR", pvr);
    Put<uint32_t>(svr, 3);
    PutProperty(expected, "eSVR", svr);
    Put<uint32_t>(ver, 0x00300000);
    PutProperty(expected, "eVER", ver);
    for (uint32_t v : {1u, 2u, 0u}) Put<uint32_t>(flt, v);
    Put<uint16_t>(flt, 12);
    Put<uint16_t>(flt, 1);
    Put<uint32_t>(flt, 1);
    PutText(flt, "Kronex", 48);
    PutProperty(expected, "aFLT", flt);
    PutText(par, "dummy", 32);
    for (uint32_t v : {1u, 2u, 0u}) Put<uint32_t>(par, v);
    for (double v : {0.0, 720.0, 0.0, 720.0}) Put<double>(par, v);
    Put<uint32_t>(par, 8);
    Put<uint32_t>(par, 2);
    par.insert(par.end(), 16, 0);
    PutProperty(expected, "aPAR", par);
    // The two sizes check the tables above before the DLL is compared: 12 + 4 + 4 + 48 = 68 and 32
    // + 12 + 32 + 8 + 16 = 100.
    ASSERT_EQ(flt.size(), 68u);
    ASSERT_EQ(par.size(), 100u);

    HRSRC resource = FindResourceExA(module, "PIPL", MAKEINTRESOURCEA(16000), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(resource, nullptr);
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)));
    // The full resource size is copied, so missing or extra bytes at the end fail the comparison
    // as well.
    const std::vector<uint8_t> actual(data, data + SizeofResource(module, resource));
    EXPECT_EQ(actual, expected);
}

TEST_F(ResourcesTest, MessagesAndTheirRussianTwins) {
    EXPECT_EQ(String(18),
              L"Date/Time of record does not work in Adobe Premiere Pro SC4 until there is no SDK for CS4.\n"
              L"So hold your breath.");
    const struct {
        UINT id;
        const wchar_t* english;
    } messages[] = {
        {1, L"This file is not RIFF AVI"},   {2, L"This file not DV format"},
        {3, L"AVI header read error"},       {4, L"AVI stream header read error"},
        {5, L"Index read error"},            {6, L"Insufficient memory for this operation"},
        {7, L"Frame read error"},            {9, L"Frame position error"},
    };
    for (const auto& m : messages) {
        SCOPED_TRACE(m.id);
        EXPECT_EQ(String(m.id), m.english);
        // A Russian string has the English id plus 100, so message 1 is paired with 101.
        const std::wstring russian = String(m.id + 100);
        ASSERT_FALSE(russian.empty());
        // Cyrillic text, not the English one again.
        EXPECT_GE(russian[0], L'\x0400');
        EXPECT_LE(russian[0], L'\x04FF');
    }
}

TEST_F(ResourcesTest, ProductVersion) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA("fl-Kronex.prm", &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA("fl-Kronex.prm", 0, size, info.data()));
    char* version = nullptr;
    UINT length = 0;
    // The block name joins language 0409, US English, with code page 04b0, Unicode. The returned
    // pointer leads into info, which must stay alive while version is used.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904b0\\ProductVersion",
                               reinterpret_cast<void**>(&version), &length));
    EXPECT_STREQ(version, "3.11.1.67");
}

}  // namespace
