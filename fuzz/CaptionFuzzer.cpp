// The caption and settings path on outside values: a 506-byte block from a
// project, pictures and defaults from the registry, the host's project settings,
// any recording time and any caption capacity. Every output buffer is exactly
// as large as the capacity passed, so a byte written beyond it is caught.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/NativeHost.h"
#include "fuzz/posix/PosixRegistry.h"
#include "plugin/caption/DateTimeCaption.h"
#include "plugin/caption/FormatLists.h"
#include "plugin/caption/TimecodeCaption.h"
#include "plugin/host/SettingsRecord.h"
#include "plugin/settings/FormatListStore.h"
#include "plugin/settings/RegistryStore.h"
#include "plugin/shared/MilliTime.h"
#include "plugin/shared/ModuleState.h"
#include "plugin/shared/Timecode.h"

namespace {

// Values the settings code reads from the registry.
const char* const kRegistryNames[] = {"df02", "df03", "df04", "df05", "df06", "tf02",  "tf03",
                                      "tf04", "tf05", "tf06", "timeformat", "dateformat", "lines", "title",
                                      "font", "x",    "y",    "timecodestart", "timeadjust", "dateadjust", "mode"};
const DWORD kRegistryTypes[] = {REG_SZ, REG_DWORD, REG_BINARY};
constexpr size_t kMaxCapacity = 300;

// A buffer of exactly the given size that the sanitizer guards on both sides.
class ExactBuffer {
public:
    // The bytes are not cleared, so a zero found later was not put there by this class. For 0
    // bytes malloc may give null; Terminated then answers from size alone and never reads data.
    explicit ExactBuffer(size_t bytes) : data(static_cast<char*>(malloc(bytes))), size(bytes) {}
    ~ExactBuffer() { free(data); }
    ExactBuffer(const ExactBuffer&) = delete;
    ExactBuffer& operator=(const ExactBuffer&) = delete;
    // Terminated within the capacity whenever there is room for a zero.
    bool Terminated() const { return size == 0 || memchr(data, 0, size) != nullptr; }
    char* data;
    size_t size;
};

// Aborts rather than using assert, so the checks also hold in builds with NDEBUG; libFuzzer
// reports the abort as a crash and keeps the input.
void Check(bool condition) {
    if (!condition) abort();
}

// Starts by clearing, so that values set for one input do not decide the outcome of the next. A
// name whose flag is false stays absent, which makes a missing value a case too.
void FillRegistry(FuzzedDataProvider& in) {
    ClearRegistryValues();
    for (const char* name : kRegistryNames) {
        if (!in.ConsumeBool()) continue;
        const DWORD type = in.PickValueInArray(kRegistryTypes);
        // Length and type are drawn independently: a REG_DWORD may arrive with 0 or 7 bytes, and a
        // REG_SZ without a closing zero.
        const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 72));
        SetRegistryValue(name, type, bytes.data(), static_cast<DWORD>(bytes.size()));
    }
}

void CreateFromHost(FuzzedDataProvider& in) {
    NativeProject project;
    project.width = in.ConsumeIntegral<int32_t>();
    project.height = in.ConsumeIntegral<int32_t>();
    project.rateNumerator = in.ConsumeIntegral<int32_t>();
    project.rateDenominator = in.ConsumeIntegral<int32_t>();
    NativeHost host(project);
    host.Host().spanLength = in.ConsumeIntegral<int32_t>();
    host.Host().startValue = in.ConsumeIntegral<int32_t>();
    host.Host().startDivisor = in.ConsumeIntegral<int32_t>();
    const int32_t result = createSettings(host.Record());
    // Only 0 and -100 are accepted results. A 0 without a block is accepted too, hence the null
    // test before the block is read.
    Check(result == 0 || result == -100);
    if (result == 0 && host.Settings() != nullptr) {
        const FilterSettings& made = *host.Settings();
        Check(made.lines == 1 || made.lines == 2);
        Check(made.timeformat < timeFormatCount && made.dateformat < dateFormatCount);
    }
}

// Each field spans all 16 bits, so month 0, day 40 or hour 65535 can occur. One statement per
// field fixes which input bytes become which field.
SYSTEMTIME ConsumeTime(FuzzedDataProvider& in) {
    SYSTEMTIME time;
    time.wYear = in.ConsumeIntegral<WORD>();
    time.wMonth = in.ConsumeIntegral<WORD>();
    time.wDayOfWeek = in.ConsumeIntegral<WORD>();
    time.wDay = in.ConsumeIntegral<WORD>();
    time.wHour = in.ConsumeIntegral<WORD>();
    time.wMinute = in.ConsumeIntegral<WORD>();
    time.wSecond = in.ConsumeIntegral<WORD>();
    time.wMilliseconds = in.ConsumeIntegral<WORD>();
    return time;
}

void ComposeCaptions(FilterSettings* settings, FuzzedDataProvider& in) {
    hostVersion = in.ConsumeIntegralInRange<int32_t>(6, 10);
    const SYSTEMTIME recorded = ConsumeTime(in);
    const size_t capacity = in.ConsumeIntegralInRange<size_t>(0, kMaxCapacity);
    const uint32_t frame = in.ConsumeIntegral<uint32_t>();
    {
        ExactBuffer text(capacity);
        ComposeDateTimeCaption(settings, recorded, nullptr, text.data, text.size);
        Check(text.Terminated());
        // Both formats were raw input before the call, so this expects the composing to have
        // brought any that lay beyond the lists back below the counts, in the block itself.
        Check(settings->timeformat < timeFormatCount && settings->dateformat < dateFormatCount);
    }
    {
        // Without a reader, a DV source gives the template alone.
        ExactBuffer text(capacity);
        ComposeTimecodeCaption(settings, nullptr, frame, text.data, text.size);
        Check(text.Terminated());
    }
}

void UseTimecode(FuzzedDataProvider& in) {
    CTimecode value;
    value.showframes = in.ConsumeBool();
    value.showhours = in.ConsumeBool();
    value.SetRate(in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>());
    if (in.ConsumeBool()) value.SetStandard(in.ConsumeFloatingPoint<double>());
    const size_t capacity = in.ConsumeIntegralInRange<size_t>(0, 40);
    // Each form from -1 to 3 gets its own frame number and a fresh buffer, so a zero written for
    // one form cannot hide a missing one in the next.
    for (int form = -1; form <= 3; ++form) {
        ExactBuffer text(capacity);
        value.FormatFrames(in.ConsumeIntegral<uint32_t>(), text.data, text.size, form);
        Check(text.Terminated());
    }
    // The same object goes through each setter in turn, so what one leaves behind is where the
    // next starts. Signed bytes let these fields run from -128 to 127.
    value.SetPacked(in.ConsumeIntegral<int8_t>(), in.ConsumeIntegral<int8_t>(), in.ConsumeIntegral<int8_t>(),
                    in.ConsumeIntegral<int8_t>());
    value.SetHMSF(in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(),
                  in.ConsumeIntegral<int32_t>());
    value.SetSeconds(in.ConsumeFloatingPoint<double>());
    ExactBuffer text(capacity);
    value.Format(text.data, text.size, kTimecodeTime);
    Check(text.Terminated());
}

void UseCalendar(FuzzedDataProvider& in) {
    SYSTEMTIME time = ConsumeTime(in);
    ApplyAdjustment(&time, in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int8_t>(), in.ConsumeIntegral<int8_t>(),
                    in.ConsumeIntegral<int8_t>(), in.ConsumeIntegral<int8_t>(), in.ConsumeIntegral<int8_t>());
    const std::string picture = in.ConsumeRandomLengthString(80);
    const std::string path = in.ConsumeRandomLengthString(MAX_PATH);
    const size_t capacity = in.ConsumeIntegralInRange<size_t>(0, 120);
    ExactBuffer minutes(capacity);
    // The picture may contain zero bytes: c_str() then ends it at the first one, while the
    // template copy below keeps them all.
    ExpandMinuteCount(picture.c_str(), minutes.data, minutes.size, time);
    Check(minutes.Terminated());
    ExactBuffer named(capacity);
    ExpandFileName(picture.c_str(), named.data, named.size, path.c_str());
    Check(named.Terminated());
    // A template field need not be terminated within its size.
    ExactBuffer templ(picture.size());
    memcpy(templ.data, picture.data(), picture.size());
    // One size serves both buffers. For a picture of 3 bytes the template has no closing zero of
    // its own, and the output has room for 2 characters and a zero.
    ExactBuffer lines(picture.size());
    ExpandLineBreaks(templ.data, lines.data, lines.size);
    Check(lines.Terminated());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Summer-time changes give local times that do not exist or exist twice.
    setenv("TZ", "Europe/Berlin", 1);
    return 0;
}

// The block comes first, so that a stored settings block is a seed as it stands.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An input of 100 bytes fills the first 100 of the block, calloc leaves the rest zero, and the
    // provider gets nothing.
    const size_t blockBytes = size < kFilterSettingsSize ? size : kFilterSettingsSize;
    FilterSettings* settings = static_cast<FilterSettings*>(calloc(1, kFilterSettingsSize));
    memcpy(settings, data, blockBytes);
    // Strings and byte runs come off the front of what remains, integers off its back. Once it is
    // used up, integers fall to the lowest value of their range, INT32_MIN for a full int32_t, and
    // bools to false.
    FuzzedDataProvider in(data + blockBytes, size - blockBytes);

    // The registry is filled before the lists are loaded, so that loading meets this input's
    // values, and the lists come before the captions, whose checks compare against the list
    // counts.
    FillRegistry(in);
    LoadFormatLists();
    CreateFromHost(in);
    ComposeCaptions(settings, in);
    UseTimecode(in);
    UseCalendar(in);
    SaveDefaults(settings, in.ConsumeBool() ? 1 : 0);
    free(settings);
    return 0;
}
