// Small helpers the settings pages share for reading and showing their fields.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plugin/shared/FilterSettings.h"

// A field of the settings block by its offset. The block is packed and most of
// its fields are misaligned, so a field is copied in and out, never referred to.
template <typename T>
struct SettingsField {
    size_t offset;

    T Get(const FilterSettings& block) const {
        T value;
        std::memcpy(&value, reinterpret_cast<const char*>(&block) + offset, sizeof(value));
        return value;
    }
    void Set(FilterSettings& block, T value) const {
        std::memcpy(reinterpret_cast<char*>(&block) + offset, &value, sizeof(value));
    }
};

// A plain decimal conversion of at most maxChars characters: leading blanks, an
// optional sign, then digits up to the first non-digit; no digits gives 0.
int32_t ParseDecimal(const char* text, int maxChars);
// The first maxChars characters of a control's text, parsed as above.
int32_t ReadDecimal(HWND page, int id, int maxChars);
// Shows value in a control as a signed decimal.
void ShowNumber(HWND page, int id, int32_t value);

// The low 8 or 16 bits in two's complement, as a typed adjustment is stored.
int8_t LowByte(int32_t value);
int16_t LowWord(int32_t value);

// What is typed into an edit of one signed byte: its first 3 characters ("-99"),
// parsed and kept in 8 bits.
int8_t ReadSignedByte(HWND page, int id);

// An edit that shows one signed byte of a packed field (TimecodeStart,
// TimeAdjustment, DateAdjustment) and stores what is typed into it.
template <typename Packed>
struct SignedByteEdit {
    int id;
    int8_t Packed::*part;
};
template <typename Packed>
void ShowSignedByte(HWND page, const FilterSettings& block, const SignedByteEdit<Packed>& edit) {
    ShowNumber(page, edit.id, Packed::Of(block).*edit.part);
}
// Stores what is typed into edit id when it is one of edits.
template <typename Packed, size_t N>
void StoreSignedByte(HWND page, FilterSettings& block, const SignedByteEdit<Packed> (&edits)[N], int id) {
    for (const SignedByteEdit<Packed>& edit : edits) {
        if (edit.id != id) continue;
        Packed value = Packed::Of(block);
        value.*edit.part = ReadSignedByte(page, id);
        value.StoreIn(block);
    }
}

// A check box or radio button counts as checked only in the checked state.
bool IsChecked(HWND page, int id);
void SetChecked(HWND page, int id, bool checked);

// Turns a static control owner-drawn; it keeps its other style bits.
void MakeOwnerDrawn(HWND control);

// The caption text template, shared by both content pages: at most 31 characters
// (also when the stored field lacks its terminating zero).
void ShowTitle(HWND page, const FilterSettings& block);
void StoreTitle(HWND page, FilterSettings& block);
