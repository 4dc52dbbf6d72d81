// The editor's part, played by the host simulator: one DV clip on a timeline,
// one instance of the filter on it, frames handed to xFilter one at a time.
#pragma once

#include <cstdint>
#include <string>

#include "tools/hostsim/HostSim.h"

struct ClipGeometry {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t rateNumerator = 0;  // frames per second = numerator / denominator
    int32_t rateDenominator = 0;
    uint32_t frameCount = 0;
    uint32_t firstFrame = 0;  // the file's frame at the clip's start
};

class CStampHost {
public:
    // The editor's interface version: the plug-in locates the clip on the
    // timeline and names the clip's file in titles.
    static constexpr int32_t kInterfaceVersion = 8;

    CStampHost() = default;
    CStampHost(const CStampHost&) = delete;
    CStampHost& operator=(const CStampHost&) = delete;

    bool LoadPlugin(const std::wstring& path, std::string* error);
    // Sets up the project, places the clip (its path as the editor's timeline
    // names it, UTF-8) and makes the setup call that creates the settings from
    // the registry defaults, as for a filter newly dropped onto the clip.
    bool PlaceClip(const ClipGeometry& clip, const std::string& utf8Path, std::string* error);
    FilterSettings* Settings() { return host_.Settings(); }

    // Pixels of the frame handed in and of the frame that comes back: 32-bit
    // BGRA, lowest line first, width x 4 bytes a row.
    uint8_t* SourcePixels() { return host_.Pixels(source_); }
    uint8_t* ResultPixels() { return host_.Pixels(destination_); }
    size_t FrameBytes() const { return frameBytes_; }
    int32_t FrameWidth() const { return clip_.width; }
    int32_t FrameHeight() const { return clip_.height; }
    // Runs the plug-in's settings dialog as the editor does (the setup call), the
    // preview showing the frame now in SourcePixels. OK leaves the edited block in
    // Settings(), Cancel the block as it was. False when no window can be shown.
    bool EditSettings(std::string* error);
    // The execute call for one clip frame; xFilter's result.
    int32_t RenderFrame(uint32_t frame);

private:
    HostSim host_;
    ClipGeometry clip_;
    FrameBufferHandle source_ = nullptr;
    FrameBufferHandle destination_ = nullptr;
    size_t frameBytes_ = 0;
};
