// One benchmark workload in one process, on the library of the adapter BENCH_ADAPTER.
//
//   bench_X WORKLOAD N   runs it and prints one line of key=value fields
//   bench_X --list       prints the workloads, one "WORKLOAD N" a line
//
// Each workload checks its results and exits non-zero on a mismatch. The check field is
// a figure of the results that is the same for every library (diagrams are canonical for
// a fixed variable order), so the runner compares it across libraries.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include BENCH_ADAPTER

namespace {

using Lib::Node;
using Clock = std::chrono::steady_clock;

const char* current = "";  // the workload, for failure messages

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "bench: %s on %s: check failed: %s\n", current, Lib::kName, what);
  std::exit(1);
}

// The peak resident set of this process image. Not getrusage's ru_maxrss: Linux carries
// that across exec, so it would hold the launcher's peak, tens of MiB for a Python runner.
long PeakRssKb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  Require(f != nullptr, "/proc/self/status readable");
  char line[256];
  long kb = -1;
  while (kb < 0 && std::fgets(line, sizeof line, f)) std::sscanf(line, "VmHWM: %ld kB", &kb);
  std::fclose(f);
  Require(kb >= 0, "VmHWM in /proc/self/status");
  return kb;
}

// The timed part of a workload, and what the process holds right after it.
struct Meter {
  Clock::time_point t0;
  double seconds = -1;
  long peakRssKb = 0;
  int64_t nodesMade = 0;

  void Start() { t0 = Clock::now(); }
  void Stop() {
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    peakRssKb = PeakRssKb();
    nodesMade = Lib::NodesMade();
  }
};

// What a walk over a diagram sees, through the adapter only.
struct Shape {
  bool isConst = false;
  int64_t interior = 0;        // non-constant nodes
  int64_t plainVars = 0;       // interior nodes that are a variable itself: TRUE above FALSE
  int64_t support = 0;         // distinct variables
  int64_t constantsBelow = 0;  // constants under interior nodes other than plain variables
};

Shape Walk(Node root) {
  Shape s;
  s.isConst = Lib::IsConst(root);
  std::unordered_set<uint64_t> seen{Lib::Key(root)};
  std::unordered_set<int> levels;
  bool constSeen[2] = {false, false};
  std::vector<Node> stack{root};
  while (!stack.empty()) {
    Node a = stack.back();
    stack.pop_back();
    if (Lib::IsConst(a)) continue;
    ++s.interior;
    levels.insert(Lib::Level(a));
    Node hi = Lib::High(a), lo = Lib::Low(a);
    bool plain = hi == Lib::True() && lo == Lib::False();
    s.plainVars += plain;
    for (Node c : {hi, lo}) {
      if (!plain && Lib::IsConst(c)) constSeen[c == Lib::True()] = true;
      if (seen.insert(Lib::Key(c)).second) stack.push_back(c);
    }
  }
  s.support = static_cast<int64_t>(levels.size());
  s.constantsBelow = constSeen[0] + constSeen[1];
  return s;
}

// The satisfying assignments over variables 0 .. vars-1. Exact while the count fits in 64
// bits: no node's count exceeds the root's.
uint64_t SatCount(Node root, int vars) {
  std::unordered_map<uint64_t, uint64_t> memo;
  auto level = [&](Node a) { return Lib::IsConst(a) ? vars : Lib::Level(a); };
  auto count = [&](auto& self, Node a) -> uint64_t {  // over the variables from a's down
    if (Lib::IsConst(a)) return a == Lib::True();
    auto [it, fresh] = memo.try_emplace(Lib::Key(a), 0);
    if (!fresh) return it->second;
    Node hi = Lib::High(a), lo = Lib::Low(a);
    uint64_t n = (self(self, hi) << (level(hi) - level(a) - 1)) +
                 (self(self, lo) << (level(lo) - level(a) - 1));
    memo[Lib::Key(a)] = n;
    return n;
  };
  return count(count, root) << level(root);
}

std::vector<Node> NewVars(int n) {
  std::vector<Node> v(n);
  for (Node& x : v) x = Lib::NewVar();
  return v;
}

// N queens, one variable per square in row-major order: a queen in every row, and none
// attacked by another.
Node Queens(int n, const std::vector<Node>& x) {
  auto at = [&](int i, int j) { return x[i * n + j]; };
  Node q = Lib::True();
  for (int i = 0; i < n; ++i) {
    Node row = Lib::False();
    for (int j = 0; j < n; ++j) row = Lib::Or(row, at(i, j));
    q = Lib::And(q, row);
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      Node safe = Lib::True();
      for (int k = 0; k < n; ++k) {
        for (int l = 0; l < n; ++l) {
          bool attacks = (k == i || l == j || k - l == i - j || k + l == i + j);
          if (attacks && !(k == i && l == j)) safe = Lib::And(safe, Lib::Not(at(k, l)));
        }
      }
      q = Lib::And(q, Lib::Or(Lib::Not(at(i, j)), safe));
    }
  }
  return q;
}

uint64_t RunQueens(int n, Meter& m) {
  static const std::unordered_map<int, uint64_t> solutions = {
      {8, 92}, {9, 352}, {10, 724}, {11, 2680}};
  auto x = NewVars(n * n);
  m.Start();
  Node q = Queens(n, x);
  m.Stop();
  Require(SatCount(q, n * n) == solutions.at(n), "solution count");
  return Walk(q).interior;
}

// De Morgan over fresh variables, each made last in the order.
uint64_t RunDeMorgan(int n, Meter& m) {
  m.Start();
  Node x = Lib::True(), y = Lib::False();
  for (int i = 0; i < n; ++i) {
    Node v = Lib::NewVar();
    x = Lib::And(x, v);
    y = Lib::Or(y, Lib::Not(v));
  }
  Node notX = Lib::Not(x);
  m.Stop();
  Require(notX == y, "Not(x) == y");
  return Walk(x).interior;
}

// De Morgan built from the last variable up: every step adds one node on top.
uint64_t RunChain(int n, Meter& m) {
  auto v = NewVars(n);
  m.Start();
  Node x = Lib::True(), y = Lib::False();
  for (int i = n - 1; i >= 0; --i) {
    x = Lib::And(v[i], x);
    y = Lib::Or(Lib::Not(v[i]), y);
  }
  Node notX = Lib::Not(x);
  m.Stop();
  Require(notX == y, "Not(x) == y");
  return Walk(x).interior;
}

// An n-bit ripple-carry adder built two ways, order a0 b0 a1 b1 ...: sums by Xor and
// carries by majority, against sums by And/Or/Not and carries by generate/propagate.
uint64_t RunAdder(int n, Meter& m) {
  std::vector<Node> a(n), b(n);
  for (int i = 0; i < n; ++i) {
    a[i] = Lib::NewVar();
    b[i] = Lib::NewVar();
  }
  std::vector<Node> s1(n + 1), s2(n + 1), differ(n + 1), same(n + 1);
  m.Start();
  Node c = Lib::False();
  for (int i = 0; i < n; ++i) {
    s1[i] = Lib::Xor(Lib::Xor(a[i], b[i]), c);
    c = Lib::Or(Lib::Or(Lib::And(a[i], b[i]), Lib::And(a[i], c)), Lib::And(b[i], c));
  }
  s1[n] = c;
  c = Lib::False();
  for (int i = 0; i < n; ++i) {
    Node p = Lib::Or(Lib::And(a[i], Lib::Not(b[i])), Lib::And(Lib::Not(a[i]), b[i]));
    s2[i] = Lib::Or(Lib::And(p, Lib::Not(c)), Lib::And(Lib::Not(p), c));
    c = Lib::Or(Lib::And(a[i], b[i]), Lib::And(Lib::Or(a[i], b[i]), c));
  }
  s2[n] = c;
  for (int i = 0; i <= n; ++i) {
    differ[i] = Lib::Xor(s1[i], s2[i]);
    same[i] = Lib::Equivalent(s1[i], s2[i]);
  }
  m.Stop();
  uint64_t nodes = 0;
  for (int i = 0; i <= n; ++i) {
    Require(differ[i] == Lib::False(), "Xor of the two ways is FALSE");
    Require(same[i] == Lib::True(), "Equivalent of the two ways is TRUE");
    nodes += Walk(s1[i]).interior;
  }
  return nodes;
}

// Every variable of queens(n) set TRUE and FALSE in turn; checked by Shannon expansion.
uint64_t RunRestrict(int n, Meter& m) {
  auto x = NewVars(n * n);
  Node q = Queens(n, x);
  std::vector<Node> hi(x.size()), lo(x.size());
  m.Start();
  for (size_t i = 0; i < x.size(); ++i) {
    hi[i] = Lib::MakeTrue(q, x[i]);
    lo[i] = Lib::MakeFalse(q, x[i]);
  }
  m.Stop();
  uint64_t nodes = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    Node back = Lib::Or(Lib::And(x[i], hi[i]), Lib::And(Lib::Not(x[i]), lo[i]));
    Require(back == q, "q == x && q|x=TRUE || ~x && q|x=FALSE");
    nodes += Walk(hi[i]).interior + Walk(lo[i]).interior;
  }
  return nodes;
}

// Size and support of queens(n).
uint64_t RunSize(int n, Meter& m) {
  auto x = NewVars(n * n);
  Node q = Queens(n, x);
  m.Start();
  int64_t size = Lib::Size(q);
  int64_t support = Lib::SupportSize(q);
  m.Stop();
  Shape s = Walk(q);
  Require(support == s.support && support == n * n, "support size");
  Require(size == Lib::ExpectedSize(s), "size against the walk");
  return s.interior;
}

struct Workload {
  const char* name;
  int n;
  int vars;
  int64_t buddyNodes;  // BuDDy's node table: a quarter more than the workload makes
  uint64_t (*run)(int n, Meter& m);
};

const Workload workloads[] = {
    {"queens", 8, 64, 100'000, RunQueens},        {"queens", 9, 81, 300'000, RunQueens},
    {"queens", 10, 100, 1'250'000, RunQueens},    {"queens", 11, 121, 6'000'000, RunQueens},
    {"demorgan", 500, 500, 320'000, RunDeMorgan}, {"demorgan", 2000, 2000, 5'000'000, RunDeMorgan},
    {"chain", 20000, 20000, 100'000, RunChain},   {"chain", 50000, 50000, 250'000, RunChain},
    {"adder", 64, 128, 80'000, RunAdder},         {"adder", 256, 512, 1'100'000, RunAdder},
    {"restrict", 9, 81, 1'000'000, RunRestrict},  {"size", 10, 100, 1'250'000, RunSize},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const Workload& w : workloads) std::printf("%s %d\n", w.name, w.n);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WORKLOAD N | --list\n", argv[0]);
    return 2;
  }
  for (const Workload& w : workloads) {
    if (std::strcmp(argv[1], w.name) != 0 || std::atoi(argv[2]) != w.n) continue;
    std::string id = std::string(w.name) + "-" + std::to_string(w.n);
    current = id.c_str();
    Lib::Start(w.vars, w.buddyNodes);
    Meter m;
    uint64_t check = w.run(w.n, m);
    double bytesPerNode = m.nodesMade > 0 ? m.peakRssKb * 1024.0 / m.nodesMade : 0;
    std::printf(
        "workload=%s library=%s seconds=%.6f peak_rss_kb=%ld nodes_made=%lld "
        "bytes_per_node=%.1f check=%llu\n",
        id.c_str(), Lib::kName, m.seconds, m.peakRssKb, static_cast<long long>(m.nodesMade),
        bytesPerNode, static_cast<unsigned long long>(check));
    return 0;
  }
  std::fprintf(stderr, "bench: no workload %s %s\n", argv[1], argv[2]);
  return 2;
}
