// A file for ffmpeg to take in as an input (a caption track, chapters, the frames
// of a report's pictures): in the launcher's temporary folder, gone when this
// object goes (or the run ends). The text is written as it is, byte for byte.
#pragma once

#include <string>

class CProcessLauncher;

class CTemporaryText {
public:
    CTemporaryText() = default;
    ~CTemporaryText();
    CTemporaryText(const CTemporaryText&) = delete;
    CTemporaryText& operator=(const CTemporaryText&) = delete;

    // extension: with the dot (".ass"); what: the file's use in messages ("the subtitle track").
    bool Write(CProcessLauncher& launcher, const std::string& text, const wchar_t* extension, const std::string& what,
               std::string* error);
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};
