#include "core/LifeKernel.h"

#include <algorithm>

// The same row kernels built three times: portable (16-byte vectors, which every x86-64
// processor has and other processors emulate), for AVX2 (32-byte vectors) and for AVX-512BW
// (64-byte vectors). Kernels() picks the widest set the processor runs, at run time, so one
// binary runs everywhere.

#if defined(__x86_64__) || defined(__i386__)
#define MORVANE_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace {

namespace Portable {
constexpr int VectorBytes = 16;
#include "core/LifeKernelRows.inc"
} // namespace Portable

#ifdef MORVANE_X86_KERNELS
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#endif
namespace Avx2 {
constexpr int VectorBytes = 32;
#define MORVANE_KERNEL_AVX2
#include "core/LifeKernelRows.inc"
#undef MORVANE_KERNEL_AVX2
} // namespace Avx2
#if defined(__clang__)
#pragma clang attribute pop
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,popcnt"))),                   \
                             apply_to = function)
#else
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,popcnt")
#endif
namespace Avx512 {
constexpr int VectorBytes = 64;
#define MORVANE_KERNEL_AVX512
#include "core/LifeKernelRows.inc"
#undef MORVANE_KERNEL_AVX512
} // namespace Avx512
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

// The set for Choice, or nullptr when this processor cannot run it.
const LifeKernel::TKernels* KernelsFor(LifeKernel::TKernelChoice Choice)
{
    switch (Choice) {
    case LifeKernel::kcBest:
        if (const LifeKernel::TKernels* widest = KernelsFor(LifeKernel::kcAvx512))
            return widest;
        if (const LifeKernel::TKernels* wide = KernelsFor(LifeKernel::kcAvx2))
            return wide;
        return &Portable::Set;
#ifdef MORVANE_X86_KERNELS
    case LifeKernel::kcAvx512:
        return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt") ? &Avx512::Set
                                                                                      : nullptr;
    case LifeKernel::kcAvx2:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") ? &Avx2::Set
                                                                                  : nullptr;
#else
    case LifeKernel::kcAvx512:
    case LifeKernel::kcAvx2:
        return nullptr;
#endif
    case LifeKernel::kcPortable:
        return &Portable::Set;
    }
    return nullptr;
}

const LifeKernel::TKernels* ChosenKernels = nullptr;

} // namespace

namespace LifeKernel {

const TKernels& Kernels()
{
    if (!ChosenKernels)
        ChosenKernels = KernelsFor(kcBest);
    return *ChosenKernels;
}

bool Choose(TKernelChoice Choice)
{
    const TKernels* kernels = KernelsFor(Choice);
    if (kernels)
        ChosenKernels = kernels;
    return kernels != nullptr;
}

} // namespace LifeKernel
