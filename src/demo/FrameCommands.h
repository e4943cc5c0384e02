// FrameCommands.h: which timed commands of one effect a frame executes.
//
// An effect's commands are kept in ascending order of time; timeAt(k) gives command k's
// absolute demo time (the effect's begin plus the command's own time, added in float).
// Pure functions, so the rule is tested on plain numbers.
#pragma once

// Time went forward from fLast to fNow: the command to run is the one with the highest
// index whose time lies in [fLast, fNow). At most one per effect and frame; -1 for none.
template <class TimeAt>
int FindCommandToRun(int nCount, TimeAt timeAt, float fLast, float fNow)
{
    for (int i = nCount - 1; i >= 0; --i) {
        const float fTime = timeAt(i);
        if (fLast <= fTime && fTime < fNow) {
            return i;
        }
    }
    return -1;
}

// Time stood still or went back from fLast to fNow: for every command i, highest index
// first, whose time lies in [fNow, fLast), replay(i) runs commands 0 to i - 1 again. The
// last replay is the one for the lowest such command, so it re-establishes the state that
// held before the rewound stretch.
template <class TimeAt, class Replay>
void ForEachRewoundCommand(int nCount, TimeAt timeAt, float fNow, float fLast, Replay replay)
{
    for (int i = nCount - 1; i >= 0; --i) {
        const float fTime = timeAt(i);
        if (fNow <= fTime && fTime < fLast) {
            replay(i);
        }
    }
}
