// A frame as it crosses the pipes, and its way into and out of the plug-in's
// buffers: BGRA is read straight into the host's source frame and written from
// its result; planar YUV is converted for the plug-in and the plug-in's changes
// are merged back into the planes (PlanarFrame.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/stamp/util/PlanarFrame.h"

class CStampHost;

class CPipeFrame {
public:
    CPipeFrame() = default;
    CPipeFrame(const CPipeFrame&) = delete;
    CPipeFrame& operator=(const CPipeFrame&) = delete;

    // pixelFormat: PipePixelFormat's answer; the host has its clip placed.
    // False with a message when the planes cannot be allocated.
    bool Prepare(const std::string& pixelFormat, CStampHost& host, std::string* error);
    // Where a decoded frame is read to, and its size.
    uint8_t* Buffer();
    size_t Bytes() const { return bytes_; }
    // Makes the frame now in Buffer() the plug-in's source.
    void HandToPlugin();
    // The plug-in's result in the pipe's format.
    const uint8_t* TakeFromPlugin();

private:
    CStampHost* host_ = nullptr;
    std::unique_ptr<CPlanarFrame> planar_;
    std::unique_ptr<uint8_t[]> planes_;  // null for BGRA
    size_t bytes_ = 0;
};
