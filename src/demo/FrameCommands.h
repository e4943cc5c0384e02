// FrameCommands.h: which timed commands of one effect a frame executes.
//
// An effect's commands are kept in ascending order of time (CEffect::AddCommand sorts);
// timeAt(k) gives command k's absolute demo time (the effect's begin plus the command's own
// time, added in float).
// Pure functions, so the rule is tested on plain numbers.
#pragma once

// The first command whose time is not below fTime (nCount when there is none), found by
// halving: commands ascend in time.
template <class TimeAt>
int FirstCommandFrom(int nCount, TimeAt timeAt, float fTime)
{
    int nLow = 0;
    int nHigh = nCount;
    while (nLow < nHigh) {
        const int nMiddle = nLow + (nHigh - nLow) / 2;
        if (timeAt(nMiddle) < fTime) {
            nLow = nMiddle + 1;
        } else {
            nHigh = nMiddle;
        }
    }
    return nLow;
}

// Time went forward from fLast to fNow: the command to run is the one with the highest
// index whose time lies in [fLast, fNow). At most one per effect and frame; -1 for none.
// That is the last one before fNow.
template <class TimeAt>
int FindCommandToRun(int nCount, TimeAt timeAt, float fLast, float fNow)
{
    const int nCandidate = FirstCommandFrom(nCount, timeAt, fNow) - 1;
    return nCandidate >= 0 && fLast <= timeAt(nCandidate) ? nCandidate : -1;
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
