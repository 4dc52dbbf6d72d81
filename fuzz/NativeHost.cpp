/*
 * Serves createSettings from process-wide state: the constructor copies the project and puts two
 * callbacks into the host record, one answering from that copy, the other handing out malloc
 * memory behind handles. The handles are remembered until the destructor frees them. A second live
 * host would replace the first one's project, and whichever is destroyed first would free the
 * blocks of both.
 */
#include "fuzz/NativeHost.h"

#include <cstdlib>

namespace {

// Service slots take no context: one host is active at a time.
NativeProject activeProject;
std::vector<char*> blocks;
std::vector<char**> handles;

MemoryHandle AllocHandle(int32_t size) {
    if (size < 0) return nullptr;
    // A size of 0 still gets one byte, so an empty request has a block of its own.
    char* block = static_cast<char*>(malloc(size > 0 ? static_cast<size_t>(size) : 1));
    char** handle = static_cast<char**>(malloc(sizeof(char*)));
    *handle = block;
    blocks.push_back(block);
    handles.push_back(handle);
    return handle;
}

int32_t AnswerProjectSetting(int32_t which) {
    switch (which) {
        case kProjectFrameWidth:
            return activeProject.width;
        case kProjectFrameHeight:
            return activeProject.height;
        case kProjectRateDenominator:
            return activeProject.rateDenominator;
        case kProjectRateNumerator:
            return activeProject.rateNumerator;
        default:
            return 0;
    }
}

}  // namespace

NativeHost::NativeHost(const NativeProject& project) {
    activeProject = project;
    memory.allocHandle = AllocHandle;
    utility.projectSetting = AnswerProjectSetting;
    services.interfaceVersion = 8;
    services.memory = &memory;
    services.utility = &utility;
    record.services = &services;
    record.spanLength = 1;
    record.startDivisor = 1;
}

NativeHost::~NativeHost() {
    for (char* block : blocks) free(block);
    for (char** handle : handles) free(handle);
    blocks.clear();
    handles.clear();
}
