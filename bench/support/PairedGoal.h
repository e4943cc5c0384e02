// PairedGoal.h: a benchmark's goal, measured so that it cannot mislead.
//
// The measured work (A) and its anchor (B, the real limit: the best library doing the same
// work) run in turn in this process, pair after pair, so both see the same machine load;
// the ratio A / B is taken per pair and its minimum, median and maximum are printed with
// the goal beside them, on one line that bench/run-goals.sh collects:
//
//   goal | <name> | <min> | <median> | <max> | <= <goal> | met
//
// The median decides met or missed.
#pragma once

#include <functional>
#include <vector>
#include <string>

struct PairedGoal {
    std::string name;
    double goal;                    // the ratio A / B must not exceed this
    std::function<void()> measured; // A: one run of the work
    std::function<void()> anchor;   // B: one run of the limit
    int pairs = 15;
    // Called before each run of either side, untimed (a cold heap, a fresh file).
    std::function<void()> prepare = [] {};
};

// Runs one warm-up pair, then the pairs; prints the goal line. Returns the median ratio.
double RunPairedGoal(const PairedGoal& goal);

// Prints the line for a ratio measured some other way (per-pair ratios already taken).
double ReportRatios(const std::string& name, double goal, std::vector<double> ratios);

// Seconds of one call of f, on the steady clock.
double TimeOnce(const std::function<void()>& f);

// True when the command line asks for the goals only ("--goals"); the word is removed, so
// Google Benchmark's own flags still parse.
bool GoalsOnly(int* argc, char** argv);
