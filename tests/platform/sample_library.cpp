// The library the platform tests load at run time: one exported function.

#include <cstdint>

#if defined(_WIN32)
#define IPCAM_SAMPLE_EXPORT extern "C" __declspec(dllexport)
#else
#define IPCAM_SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

IPCAM_SAMPLE_EXPORT std::int32_t SampleTwice(std::int32_t value) { return 2 * value; }
