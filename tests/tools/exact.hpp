#pragma once
// An exact number for the tests that work a question's answer out from its text: numerator over
// a positive denominator, in lowest terms.

#include <numeric>
#include <ostream>

namespace g6test {

struct Exact {
  long long n = 0, d = 1;
  Exact(long long numerator = 0, long long denominator = 1) : n(numerator), d(denominator) {
    if (d < 0) n = -n, d = -d;
    const long long g = std::gcd(n < 0 ? -n : n, d);
    if (g > 1) n /= g, d /= g;
  }
  friend Exact operator+(Exact a, Exact b) { return {a.n * b.d + b.n * a.d, a.d * b.d}; }
  friend Exact operator-(Exact a, Exact b) { return {a.n * b.d - b.n * a.d, a.d * b.d}; }
  friend Exact operator*(Exact a, Exact b) { return {a.n * b.n, a.d * b.d}; }
  friend Exact operator/(Exact a, Exact b) { return {a.n * b.d, a.d * b.n}; }
  friend bool operator==(Exact a, Exact b) { return a.n == b.n && a.d == b.d; }
  friend bool operator<(Exact a, Exact b) { return a.n * b.d < b.n * a.d; }
  friend bool operator>(Exact a, Exact b) { return b < a; }
  friend bool operator<=(Exact a, Exact b) { return !(b < a); }
  bool whole() const { return d == 1; }
};

inline std::ostream& operator<<(std::ostream& out, Exact e) {
  return e.d == 1 ? out << e.n : out << e.n << "/" << e.d;
}

}  // namespace g6test
