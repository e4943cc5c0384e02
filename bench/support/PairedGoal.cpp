// PairedGoal.cpp: pairs in turn, a ratio per pair, the goal line.
#include "PairedGoal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

// Times two pieces of work in alternating order and judges the median of their ratios.
// RunPairedGoal takes its times through TimeOnce, collects one ratio per counted pair and hands
// the list to ReportRatios, which sorts its own copy, prints the line and returns the median.
// GoalsOnly stands apart and only edits the argument list.
double TimeOnce(const std::function<void()>& f)
{
    const auto begin = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

double ReportRatios(const std::string& name, double goal, std::vector<double> ratios)
{
    // Reached with a pair count of 0, or when no anchor run took measurable time.
    if (ratios.empty()) {
        std::printf("goal | %s | - | - | - | <= %.2f | missed (no pairs)\n", name.c_str(), goal);
        return 0.0;
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    // An even count averages the two middle ratios: 1.0, 1.1, 1.3, 1.4 give 1.2.
    const double median = n % 2 ? ratios[n / 2] : 0.5 * (ratios[n / 2 - 1] + ratios[n / 2]);
    std::printf("goal | %s | %.3f | %.3f | %.3f | <= %.2f | %s\n", name.c_str(), ratios.front(), median,
                ratios.back(), goal, median <= goal ? "met" : "missed");
    std::fflush(stdout);
    return median;
}

double RunPairedGoal(const PairedGoal& goal)
{
    std::vector<double> ratios;
    // Pair -1 is the warm-up, whose ratio is dropped below. In C++ -1 % 2 is -1, so it runs the
    // anchor first.
    for (int pair = -1; pair < goal.pairs; ++pair) {
        // The order alternates too, so neither side always follows the other.
        double measured = 0.0;
        double anchor = 0.0;
        if (pair % 2 == 0) {
            goal.prepare();
            measured = TimeOnce(goal.measured);
            goal.prepare();
            anchor = TimeOnce(goal.anchor);
        } else {
            goal.prepare();
            anchor = TimeOnce(goal.anchor);
            goal.prepare();
            measured = TimeOnce(goal.measured);
        }
        if (pair >= 0 && anchor > 0.0)
            ratios.push_back(measured / anchor);
    }
    return ReportRatios(goal.name, goal.goal, ratios);
}

bool GoalsOnly(int* argc, char** argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--goals") == 0) {
            // The later arguments move down one place: "prog --goals --x" becomes "prog --x" with
            // a count of 2.
            std::copy(argv + i + 1, argv + *argc, argv + i);
            --*argc;
            return true;
        }
    }
    return false;
}
