// Arithmetic modulo the BN254 base prime on x86-64: Montgomery multiplication
// with MULX and the two independent carry chains of ADCX/ADOX (BMI2 and ADX;
// used only when the processor reports both), and branch-free modular sums
// and differences (base x86-64). See Fq.
#pragma once

#include <cstdint>

#if defined(__x86_64__)

namespace orvane_bn254::arith::x86 {

// The four words an operand pointer reads: declared to the compiler as the
// memory each routine reads, in place of a full memory clobber.
using Words = std::uint64_t[4];

// True when the running processor has BMI2 and ADX.
inline const bool kHasMulxAdx = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("adx");
}();

// p (little-endian limbs) followed by -p^-1 mod 2^64.
alignas(64) inline constexpr std::uint64_t kModulus[5] = {0x3c208c16d87cfd47, 0x97816a916871ca8d,
                                                          0xb85045b68181585d, 0x30644e72e131a029,
                                                          0x87d20782e4866389};

// One round of CIOS without the extra carry word (p < 2^254 keeps the running
// value below 2p): t += a·b[i] on the ADOX (lo) and ADCX (hi) chains, its top
// word in `hi`; then m = t0·inv and t = (t + m·p) / 2^64 the same way.
// clang-format off
#define ORVANE_BN254_MONT_ROUND(bi)   \
  "xorl %%eax, %%eax\n\t"             \
  "movq " bi ", %%rdx\n\t"            \
  "mulxq 0(%[a]), %%rax, %[hi]\n\t"   \
  "adoxq %%rax, %[t0]\n\t"            \
  "adcxq %[hi], %[t1]\n\t"            \
  "mulxq 8(%[a]), %%rax, %[hi]\n\t"   \
  "adoxq %%rax, %[t1]\n\t"            \
  "adcxq %[hi], %[t2]\n\t"            \
  "mulxq 16(%[a]), %%rax, %[hi]\n\t"  \
  "adoxq %%rax, %[t2]\n\t"            \
  "adcxq %[hi], %[t3]\n\t"            \
  "mulxq 24(%[a]), %%rax, %[hi]\n\t"  \
  "adoxq %%rax, %[t3]\n\t"            \
  "movl $0, %%eax\n\t"                \
  "adcxq %%rax, %[hi]\n\t"            \
  "adoxq %%rax, %[hi]\n\t"            \
  "movq 32(%[p]), %%rdx\n\t"          \
  "imulq %[t0], %%rdx\n\t"            \
  "xorl %%eax, %%eax\n\t"             \
  "mulxq 0(%[p]), %%rax, %[c]\n\t"    \
  "adcxq %[t0], %%rax\n\t"            \
  "movq %[c], %[t0]\n\t"              \
  "adcxq %[t1], %[t0]\n\t"            \
  "mulxq 8(%[p]), %%rax, %[t1]\n\t"   \
  "adoxq %%rax, %[t0]\n\t"            \
  "adcxq %[t2], %[t1]\n\t"            \
  "mulxq 16(%[p]), %%rax, %[t2]\n\t"  \
  "adoxq %%rax, %[t1]\n\t"            \
  "adcxq %[t3], %[t2]\n\t"            \
  "mulxq 24(%[p]), %%rax, %[t3]\n\t"  \
  "adoxq %%rax, %[t2]\n\t"            \
  "movl $0, %%eax\n\t"                \
  "adcxq %%rax, %[t3]\n\t"            \
  "adoxq %[hi], %[t3]\n\t"
// clang-format on

// a·b·2^-256 mod p for reduced a and b; the final subtraction of p is
// branch-free like mod_add's. Precondition: kHasMulxAdx.
inline void mont_mul(const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* out) noexcept {
  std::uint64_t t0 = 0, t1 = 0, t2 = 0, t3 = 0, hi, c;
  __asm__(
      ORVANE_BN254_MONT_ROUND("0(%[b])") ORVANE_BN254_MONT_ROUND("8(%[b])")
          ORVANE_BN254_MONT_ROUND("16(%[b])") ORVANE_BN254_MONT_ROUND("24(%[b])")
      : [t0] "+&r"(t0), [t1] "+&r"(t1), [t2] "+&r"(t2), [t3] "+&r"(t3), [hi] "=&r"(hi), [c] "=&r"(c)
      : [a] "r"(a), [b] "r"(b), [p] "r"(kModulus), "m"(*reinterpret_cast<const Words*>(a)),
        "m"(*reinterpret_cast<const Words*>(b)), "m"(kModulus)
      : "rax", "rdx", "cc");
  std::uint64_t s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  __asm__(
      "subq 0(%[p]), %[s0]\n\t"
      "sbbq 8(%[p]), %[s1]\n\t"
      "sbbq 16(%[p]), %[s2]\n\t"
      "sbbq 24(%[p]), %[s3]\n\t"
      "cmovcq %[t0], %[s0]\n\t"
      "cmovcq %[t1], %[s1]\n\t"
      "cmovcq %[t2], %[s2]\n\t"
      "cmovcq %[t3], %[s3]\n\t"
      : [s0] "+&r"(s0), [s1] "+&r"(s1), [s2] "+&r"(s2), [s3] "+&r"(s3)
      : [t0] "r"(t0), [t1] "r"(t1), [t2] "r"(t2), [t3] "r"(t3), [p] "r"(kModulus), "m"(kModulus)
      : "cc");
  out[0] = s0;
  out[1] = s1;
  out[2] = s2;
  out[3] = s3;
}

#undef ORVANE_BN254_MONT_ROUND

// out = a + b mod p for reduced a and b, without branches: a + b < 2^255, so
// only the subtraction of p can borrow, and a borrow keeps the plain sum.
inline void mod_add(const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* out) noexcept {
  std::uint64_t r0 = a[0], r1 = a[1], r2 = a[2], r3 = a[3], s0, s1, s2, s3;
  __asm__(
      "addq 0(%[b]), %[r0]\n\t"
      "adcq 8(%[b]), %[r1]\n\t"
      "adcq 16(%[b]), %[r2]\n\t"
      "adcq 24(%[b]), %[r3]\n\t"
      "movq %[r0], %[s0]\n\t"
      "movq %[r1], %[s1]\n\t"
      "movq %[r2], %[s2]\n\t"
      "movq %[r3], %[s3]\n\t"
      "subq 0(%[p]), %[s0]\n\t"
      "sbbq 8(%[p]), %[s1]\n\t"
      "sbbq 16(%[p]), %[s2]\n\t"
      "sbbq 24(%[p]), %[s3]\n\t"
      "cmovcq %[r0], %[s0]\n\t"
      "cmovcq %[r1], %[s1]\n\t"
      "cmovcq %[r2], %[s2]\n\t"
      "cmovcq %[r3], %[s3]\n\t"
      : [r0] "+&r"(r0), [r1] "+&r"(r1), [r2] "+&r"(r2), [r3] "+&r"(r3), [s0] "=&r"(s0),
        [s1] "=&r"(s1), [s2] "=&r"(s2), [s3] "=&r"(s3)
      : [b] "r"(b), [p] "r"(kModulus), "m"(*reinterpret_cast<const Words*>(b)), "m"(kModulus)
      : "cc");
  out[0] = s0;
  out[1] = s1;
  out[2] = s2;
  out[3] = s3;
}

// out = a - b mod p for reduced a and b, without branches: p is added back
// under the mask of the borrow.
inline void mod_sub(const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* out) noexcept {
  std::uint64_t r0 = a[0], r1 = a[1], r2 = a[2], r3 = a[3], m0, m1, m2, m3;
  __asm__(
      "subq 0(%[b]), %[r0]\n\t"
      "sbbq 8(%[b]), %[r1]\n\t"
      "sbbq 16(%[b]), %[r2]\n\t"
      "sbbq 24(%[b]), %[r3]\n\t"
      "sbbq %[m0], %[m0]\n\t"
      "movq %[m0], %[m1]\n\t"
      "movq %[m0], %[m2]\n\t"
      "movq %[m0], %[m3]\n\t"
      "andq 0(%[p]), %[m0]\n\t"
      "andq 8(%[p]), %[m1]\n\t"
      "andq 16(%[p]), %[m2]\n\t"
      "andq 24(%[p]), %[m3]\n\t"
      "addq %[m0], %[r0]\n\t"
      "adcq %[m1], %[r1]\n\t"
      "adcq %[m2], %[r2]\n\t"
      "adcq %[m3], %[r3]\n\t"
      : [r0] "+&r"(r0), [r1] "+&r"(r1), [r2] "+&r"(r2), [r3] "+&r"(r3), [m0] "=&r"(m0),
        [m1] "=&r"(m1), [m2] "=&r"(m2), [m3] "=&r"(m3)
      : [b] "r"(b), [p] "r"(kModulus), "m"(*reinterpret_cast<const Words*>(b)), "m"(kModulus)
      : "cc");
  out[0] = r0;
  out[1] = r1;
  out[2] = r2;
  out[3] = r3;
}

}  // namespace orvane_bn254::arith::x86

#endif
