/*
 * Turns the raw bytes of a dialog resource into a DialogTemplate whose items can be looked up by
 * id or by text. ReadDialogTemplate pulls the fields in the order in which the format stores them
 * through a Reader, which keeps the current offset and a failure flag. The format has no field
 * offsets, so unwanted fields must still be read or skipped to reach the next one. The flag is
 * checked while items are read and once more at the end.
 */
#include "tests/support/DialogTemplate.h"

#include <cstring>

namespace {

// Walks the template's bytes; every read checks what is left.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    template <typename T>
    T Get() {
        // A failed read yields zero and leaves the offset alone. Nothing sets ok_ back to true, so
        // callers can read on and check once.
        T value{};
        if (size_ - offset_ < sizeof(T)) {
            ok_ = false;
            return value;
        }
        std::memcpy(&value, data_ + offset_, sizeof(T));
        offset_ += sizeof(T);
        return value;
    }
    std::wstring String() {
        std::wstring text;
        for (wchar_t c = Get<wchar_t>(); ok_ && c != 0; c = Get<wchar_t>()) text += c;
        return text;
    }
    // A name or an ordinal (0xFFFF and a number).
    std::wstring NameOrOrdinal() {
        const uint16_t first = Get<uint16_t>();
        if (first == 0) return L"";
        if (first == 0xFFFF) return Ordinal(Get<uint16_t>());
        // The value was already the string's first character, so step back and read it again as
        // text.
        offset_ -= sizeof(uint16_t);
        return String();
    }
    // Rounds up to a multiple of four from the resource's start: 62 becomes 64, and 64 stays.
    void AlignTo4() { offset_ = (offset_ + 3) & ~static_cast<size_t>(3); }
    void Skip(size_t bytes) {
        if (size_ - offset_ < bytes) ok_ = false;
        else offset_ += bytes;
    }

private:
    static std::wstring Ordinal(uint16_t value) {
        switch (value) {
            case 0x80: return L"Button";
            case 0x81: return L"Edit";
            case 0x82: return L"Static";
            case 0x83: return L"ListBox";
            case 0x84: return L"ScrollBar";
            case 0x85: return L"ComboBox";
            default: return L"#" + std::to_wstring(value);
        }
    }

    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
    bool ok_ = true;
};

}  // namespace

// The pointer leads into items, so it dies with the template or when items grows.
const DialogItem* DialogTemplate::Item(uint32_t id) const {
    for (const DialogItem& item : items) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

const DialogItem* DialogTemplate::ItemWithText(const std::wstring& text) const {
    for (const DialogItem& item : items) {
        if (item.text == text) return &item;
    }
    return nullptr;
}

bool ReadDialogTemplate(HMODULE module, int id, DialogTemplate* result) {
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!resource) return false;
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)));
    Reader reader(data, SizeofResource(module, resource));
    DialogTemplate dialog;
    // Version 1 and the 0xFFFF mark tell an extended template from a plain one; || keeps the two
    // reads in order.
    if (reader.Get<uint16_t>() != 1 || reader.Get<uint16_t>() != 0xFFFF) return false;
    reader.Skip(8);  // help id, extended style
    dialog.style = reader.Get<uint32_t>();
    const uint16_t count = reader.Get<uint16_t>();
    reader.Skip(4);  // x, y
    dialog.cx = reader.Get<int16_t>();
    dialog.cy = reader.Get<int16_t>();
    reader.NameOrOrdinal();  // menu
    reader.NameOrOrdinal();  // class
    dialog.caption = reader.String();
    if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
        dialog.pointSize = reader.Get<uint16_t>();
        reader.Skip(4);  // weight, italic, character set
        dialog.face = reader.String();
    }
    for (uint16_t i = 0; i < count && reader.ok(); ++i) {
        reader.AlignTo4();
        DialogItem item;
        reader.Skip(4);  // help id
        item.exStyle = reader.Get<uint32_t>();
        item.style = reader.Get<uint32_t>();
        item.x = reader.Get<int16_t>();
        item.y = reader.Get<int16_t>();
        item.cx = reader.Get<int16_t>();
        item.cy = reader.Get<int16_t>();
        item.id = reader.Get<uint32_t>();
        item.className = reader.NameOrOrdinal();
        item.text = reader.NameOrOrdinal();
        reader.Skip(reader.Get<uint16_t>());  // creation data
        dialog.items.push_back(item);
    }
    // *result is assigned only after a complete read, so a failure here leaves the caller's
    // template as it was.
    if (!reader.ok()) return false;
    *result = dialog;
    return true;
}
