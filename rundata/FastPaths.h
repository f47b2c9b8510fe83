#pragma once

// Where the machine chooses a faster way to the same result (the run reader's parallel ranges, the
// x87 instructions of the heading steps, the SSSE3 row conversion of uncompressed frames), tests
// can force either way, so that every path runs on every machine whatever its processor count or
// features. The program itself never forces anything.
enum class TPathChoice {
    Machine,  // what the machine offers (the program's choice)
    Plain,    // the plain path everywhere
    Fast,     // the fast path wherever it can run (several reader ranges even on one processor)
};

TPathChoice PathChoice();

// Forces a choice for the lifetime of the object (tests only; not for use while other threads
// read or load runs).
class TForcePaths {
  public:
    explicit TForcePaths(TPathChoice choice);
    ~TForcePaths();
    TForcePaths(const TForcePaths&) = delete;
    TForcePaths& operator=(const TForcePaths&) = delete;

  private:
    TPathChoice previous_;
};
