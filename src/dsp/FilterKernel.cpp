#include "dsp/FilterKernel.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

namespace {

// One voice while it runs: where it reads and writes, and its state held unrounded
// between runs (a job may take several runs when the counts differ).
struct TLane {
  const uint32_t* source;
  double* filtered;
  int left;
  double position[2], velocity[2];
  double cutoff, resonance, gain[2];
  TFilterJob* job;
};

// Per voice and side, in this order: v += c (x - p); p += v; out = p a; v *= r. The same
// operations in the same order as MixFilterPath, so every value is bit for bit the same.

// Two voices per register: [left A, right A, left B, right B]. B may be A again when the
// count of voices is odd; it then computes and stores the very same values.
template <int Pairs>
__attribute__((target("avx2"))) void RunPairsAvx2(TLane* const* lanes, int frames) {
  __m256d p[Pairs], v[Pairs], c[Pairs], r[Pairs], a[Pairs];
  const uint32_t* sourceA[Pairs];
  const uint32_t* sourceB[Pairs];
  double* outA[Pairs];
  double* outB[Pairs];
#pragma GCC unroll 4
  for (int k = 0; k < Pairs; ++k) {
    const TLane& A = *lanes[2 * k];
    const TLane& B = *lanes[2 * k + 1];
    p[k] = _mm256_setr_pd(A.position[0], A.position[1], B.position[0], B.position[1]);
    v[k] = _mm256_setr_pd(A.velocity[0], A.velocity[1], B.velocity[0], B.velocity[1]);
    c[k] = _mm256_setr_pd(A.cutoff, A.cutoff, B.cutoff, B.cutoff);
    r[k] = _mm256_setr_pd(A.resonance, A.resonance, B.resonance, B.resonance);
    a[k] = _mm256_setr_pd(A.gain[0], A.gain[1], B.gain[0], B.gain[1]);
    sourceA[k] = A.source;
    sourceB[k] = B.source;
    outA[k] = A.filtered;
    outB[k] = B.filtered;
  }
  for (int i = 0; i < frames; ++i) {
#pragma GCC unroll 4
    for (int k = 0; k < Pairs; ++k) {
      const __m128i frames16 = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(sourceA[k][i])),
                                                  _mm_cvtsi32_si128(static_cast<int>(sourceB[k][i])));
      const __m256d x = _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(frames16));
      v[k] = _mm256_add_pd(v[k], _mm256_mul_pd(c[k], _mm256_sub_pd(x, p[k])));
      p[k] = _mm256_add_pd(p[k], v[k]);
      const __m256d y = _mm256_mul_pd(p[k], a[k]);
      _mm_storeu_pd(outA[k] + 2 * i, _mm256_castpd256_pd128(y));
      _mm_storeu_pd(outB[k] + 2 * i, _mm256_extractf128_pd(y, 1));
      v[k] = _mm256_mul_pd(v[k], r[k]);
    }
  }
#pragma GCC unroll 4
  for (int k = 0; k < Pairs; ++k) {
    alignas(32) double position[4], velocity[4];
    _mm256_store_pd(position, p[k]);
    _mm256_store_pd(velocity, v[k]);
    TLane& A = *lanes[2 * k];
    TLane& B = *lanes[2 * k + 1];
    B.position[0] = position[2], B.position[1] = position[3];
    B.velocity[0] = velocity[2], B.velocity[1] = velocity[3];
    A.position[0] = position[0], A.position[1] = position[1];
    A.velocity[0] = velocity[0], A.velocity[1] = velocity[1];
  }
}

// One voice per register, the baseline instruction set.
template <int Voices>
void RunVoicesSse2(TLane* const* lanes, int frames) {
  __m128d p[Voices], v[Voices], c[Voices], r[Voices], a[Voices];
  const uint32_t* source[Voices];
  double* out[Voices];
#pragma GCC unroll 4
  for (int k = 0; k < Voices; ++k) {
    const TLane& L = *lanes[k];
    p[k] = _mm_loadu_pd(L.position);
    v[k] = _mm_loadu_pd(L.velocity);
    c[k] = _mm_set1_pd(L.cutoff);
    r[k] = _mm_set1_pd(L.resonance);
    a[k] = _mm_loadu_pd(L.gain);
    source[k] = L.source;
    out[k] = L.filtered;
  }
  for (int i = 0; i < frames; ++i) {
#pragma GCC unroll 4
    for (int k = 0; k < Voices; ++k) {
      const __m128i pair = _mm_cvtsi32_si128(static_cast<int>(source[k][i]));
      const __m128d x = _mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(pair, pair), 16));
      v[k] = _mm_add_pd(v[k], _mm_mul_pd(c[k], _mm_sub_pd(x, p[k])));
      p[k] = _mm_add_pd(p[k], v[k]);
      _mm_storeu_pd(out[k] + 2 * i, _mm_mul_pd(p[k], a[k]));
      v[k] = _mm_mul_pd(v[k], r[k]);
    }
  }
#pragma GCC unroll 4
  for (int k = 0; k < Voices; ++k) {
    _mm_storeu_pd(lanes[k]->position, p[k]);
    _mm_storeu_pd(lanes[k]->velocity, v[k]);
  }
}

void RunAvx2(TLane* const* active, int count, int frames) {
  TLane* paired[kFilterGroupSize];
  std::copy(active, active + count, paired);
  if (count % 2 != 0) paired[count] = active[count - 1];
  switch ((count + 1) / 2) {
    case 1: RunPairsAvx2<1>(paired, frames); break;
    case 2: RunPairsAvx2<2>(paired, frames); break;
    case 3: RunPairsAvx2<3>(paired, frames); break;
    default: RunPairsAvx2<4>(paired, frames); break;
  }
}

void RunSse2(TLane* const* active, int count, int frames) {
  for (int first = 0; first < count; first += 4) {
    TLane* const* lanes = active + first;
    switch (std::min(4, count - first)) {
      case 1: RunVoicesSse2<1>(lanes, frames); break;
      case 2: RunVoicesSse2<2>(lanes, frames); break;
      case 3: RunVoicesSse2<3>(lanes, frames); break;
      default: RunVoicesSse2<4>(lanes, frames); break;
    }
  }
}

void Finish(const double position[2], const double velocity[2], TFilterState& state) {
  state.leftVelocity = velocity[0];
  state.rightVelocity = velocity[1];
  state.leftPosition = std::nearbyint(position[0]);
  state.rightPosition = std::nearbyint(position[1]);
}

void FilterGroup(TFilterJob* jobs, int jobCount, bool wide) {
  TLane lanes[kFilterGroupSize];
  TLane* active[kFilterGroupSize];
  int count = 0;
  for (int j = 0; j < jobCount; ++j) {
    TFilterJob& job = jobs[j];
    TFilterState& s = *job.state;
    const double position[2] = {s.leftPosition, s.rightPosition};
    const double velocity[2] = {s.leftVelocity, s.rightVelocity};
    if (job.count <= 0) {
      Finish(position, velocity, s);
      continue;
    }
    TLane& lane = lanes[count];
    lane = TLane{reinterpret_cast<const uint32_t*>(job.source), job.filtered, job.count,
                 {position[0], position[1]}, {velocity[0], velocity[1]},
                 job.cutoff, job.resonance, {job.gainLeft / 65536.0, job.gainRight / 65536.0}, &job};
    active[count++] = &lane;
  }
  // Run every voice as far as the shortest, retire those that are done, go on with the rest.
  while (count > 0) {
    int frames = active[0]->left;
    for (int k = 1; k < count; ++k) frames = std::min(frames, active[k]->left);
    if (wide)
      RunAvx2(active, count, frames);
    else
      RunSse2(active, count, frames);
    int kept = 0;
    for (int k = 0; k < count; ++k) {
      TLane& lane = *active[k];
      lane.source += frames;
      lane.filtered += 2 * frames;
      lane.left -= frames;
      if (lane.left > 0)
        active[kept++] = &lane;
      else
        Finish(lane.position, lane.velocity, *lane.job->state);
    }
    count = kept;
  }
}

constexpr double kRoundingMagic = 6755399441055744.0;  // 1.5 x 2^52: adding it leaves no fraction bits

__attribute__((target("avx2"))) int AddFilteredAvx2(const double* filtered, int32_t* acc, int values) {
  const __m256d magic = _mm256_set1_pd(kRoundingMagic);
  int i = 0;
  for (; i + 4 <= values; i += 4) {
    __m128i* a = reinterpret_cast<__m128i*>(acc + i);
    const __m256d sum = _mm256_add_pd(_mm256_loadu_pd(filtered + i), _mm256_cvtepi32_pd(_mm_loadu_si128(a)));
    _mm_storeu_si128(a, _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_add_pd(sum, magic), magic)));
  }
  return i;
}

}  // namespace

// The two-pole low-pass, left and right side by side in one register pair: the same
// operations in the same order on each side as a plain loop would do.
void MixFilterPath(const int16_t* source, TMixFrame* accumulator, int count, int32_t gainLeft, int32_t gainRight,
                   float cutoff, float resonance, TFilterState& state) {
  const __m128d c = _mm_set1_pd(cutoff), r = _mm_set1_pd(resonance);
  const __m128d a = _mm_setr_pd(gainLeft / 65536.0, gainRight / 65536.0);
  const __m128d magic = _mm_set1_pd(6755399441055744.0);
  __m128d p = _mm_setr_pd(state.leftPosition, state.rightPosition);
  __m128d v = _mm_setr_pd(state.leftVelocity, state.rightVelocity);
  const uint32_t* frames = reinterpret_cast<const uint32_t*>(source);
  for (int i = 0; i < count; ++i) {
    // One frame: two 16-bit samples widened to 32 bits, then to doubles.
    const __m128i pair = _mm_cvtsi32_si128(static_cast<int>(frames[i]));
    const __m128d x = _mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(pair, pair), 16));
    v = _mm_add_pd(v, _mm_mul_pd(c, _mm_sub_pd(x, p)));
    p = _mm_add_pd(p, v);
    int32_t* acc = &accumulator[i].left;
    const __m128d sum = _mm_add_pd(_mm_mul_pd(p, a), _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<__m128i*>(acc))));
    const __m128d rounded = _mm_sub_pd(_mm_add_pd(sum, magic), magic);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(acc), _mm_cvttpd_epi32(rounded));
    v = _mm_mul_pd(v, r);
  }
  double pos[2], vel[2];
  _mm_storeu_pd(pos, p);
  _mm_storeu_pd(vel, v);
  state.leftVelocity = vel[0];
  state.rightVelocity = vel[1];
  state.leftPosition = std::nearbyint(pos[0]);
  state.rightPosition = std::nearbyint(pos[1]);
}

void FilterVoices(TFilterJob* jobs, int jobCount, bool allowAvx2) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  for (int first = 0; first < jobCount; first += kFilterGroupSize)
    FilterGroup(jobs + first, std::min(kFilterGroupSize, jobCount - first), avx2 && allowAvx2);
}

// Round to nearest, ties to even, as the one-voice path: the out-of-range sums become
// INT32_MIN there too, through the same conversion instruction.
void AddFilteredFrames(const double* filtered, TMixFrame* accumulator, int count, bool allowAvx2) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  int32_t* acc = &accumulator[0].left;
  const int values = 2 * count;
  int i = (avx2 && allowAvx2) ? AddFilteredAvx2(filtered, acc, values) : 0;
  const __m128d magic = _mm_set1_pd(kRoundingMagic);
  for (; i < values; i += 2) {
    __m128i* a = reinterpret_cast<__m128i*>(acc + i);
    const __m128d sum = _mm_add_pd(_mm_loadu_pd(filtered + i), _mm_cvtepi32_pd(_mm_loadl_epi64(a)));
    _mm_storel_epi64(a, _mm_cvttpd_epi32(_mm_sub_pd(_mm_add_pd(sum, magic), magic)));
  }
}
