/*
 * Prepare picks the route for the run: planar frames get a buffer here, others use the host's
 * pixels directly, so the host must outlive this object.
 */
#include "tools/stamp/host/PipeFrame.h"

#include <new>

#include "tools/stamp/host/StampHost.h"

bool CPipeFrame::Prepare(const std::string& pixelFormat, CStampHost& host, std::string* error) {
    host_ = &host;
    const PlanarLayout* layout = PlanarLayoutNamed(pixelFormat);
    // A name without a planar layout is taken as BGRA, not refused.
    if (!layout) {
        bytes_ = host.FrameBytes();
        return true;
    }
    planar_.reset(new CPlanarFrame(*layout, host.FrameWidth(), host.FrameHeight()));
    bytes_ = planar_->Bytes();
    planes_.reset(new (std::nothrow) uint8_t[bytes_]);
    if (!planes_) {
        *error = "no memory for a frame of " + std::to_string(bytes_) + " bytes";
        return false;
    }
    return true;
}

uint8_t* CPipeFrame::Buffer() { return planes_ ? planes_.get() : host_->SourcePixels(); }

void CPipeFrame::HandToPlugin() {
    if (planar_) planar_->ToBgra(planes_.get(), host_->SourcePixels());
}

const uint8_t* CPipeFrame::TakeFromPlugin() {
    if (!planar_) return host_->ResultPixels();
    // The planes still hold the decoded frame here, so call this before the next read into
    // Buffer().
    planar_->MergeChanges(host_->SourcePixels(), host_->ResultPixels(), planes_.get());
    return planes_.get();
}
