// EffectReadAhead.h: CEffectReadAhead, a script's plain effect entries read on a thread of
// their own, while the loader makes the effects of the entries before them.
//
// The thread is started while the script's text is read, so that it stands ready once the
// place of the effects in the text is known. From its start it goes through the script as
// the loader does: it reads at the first "#" from there, then at the first "#" after each
// entry it took or after each "#" it declined. What it found at each of those keys it hands
// over in batches, in order. The loader asks for keys in increasing order. A key before the
// thread's start is read on the loader's thread; so is one the thread passed over (inside an
// entry that the loader read otherwise). Any other is answered from the thread's batch,
// waiting for it if need be. A plain entry depends on nothing but its key and the text, so
// every answer is exactly what CPlainEffectReader gives, whichever thread read it.
#pragma once

#include <array>
#include <atomic>
#include <climits>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "demo/PlainEffectReader.h"

class CEffectReadAhead {
public:
    CEffectReadAhead() = default;
    // Stops the thread, wherever it is, and waits for it.
    ~CEffectReadAhead();
    CEffectReadAhead(const CEffectReadAhead&) = delete;
    CEffectReadAhead& operator=(const CEffectReadAhead&) = delete;

    // Starts the thread, which waits for Begin. False, with nothing started, when no thread
    // can be had (or one was started before); every entry is then read on the caller's thread.
    bool Start();
    // The script, and where the thread begins to read it. Once only, before any other call;
    // the text must outlive this object.
    void Begin(std::string_view script, int nFrom);

    // CPlainEffectReader::KeyFrom, on the script given to Begin.
    int KeyFrom(int nFrom) const { return m_reader.KeyFrom(nFrom); }
    // What CPlainEffectReader::ReadAt gives: the entry, valid until the next call, or null
    // where it declines. A key smaller than one asked for before is read on the caller's
    // thread.
    const PlainEffectEntry* ReadAt(int nKey);

private:
    struct Found {
        int nKey;
        bool bPlain;
        PlainEffectEntry entry;   // its commands stand in the batch's list
    };
    // What the thread hands over at once, so that the two threads seldom touch the same
    // memory. A batch is made when the thread first needs it.
    struct Batch {
        static constexpr size_t kFound = 64;
        static constexpr size_t kCommands = 256;   // room kept; an entry with more gets its own

        Batch()
        {
            found.reserve(kFound);
            commands.reserve(kCommands);
        }
        std::vector<Found> found;
        std::vector<PlainCommand> commands;
    };
    // Batches are used in turn: one comes back to the thread after so many others that the
    // caller, which read it last, no longer holds its memory in a cache of its own. That also
    // bounds the memory, whatever the script.
    static constexpr unsigned kBatches = 256;
    // Set in the count of batches written once the thread has read its last key.
    static constexpr unsigned kFinished = 1u << 31;
    // Where the thread begins, before Begin and when it is to stop without beginning.
    static constexpr int kNotBegun = -1;
    static constexpr int kNeverBegins = -2;
    // How long the thread keeps asking for Begin before it sleeps: a script of some
    // megabytes is read in that time, and a sleeping thread takes long to wake.
    static constexpr int kReadyMilliseconds = 5;

    // The thread's work: waits for Begin, then reads.
    void Run();
    void ReadAll(int nFrom);
    // Appends what was found at nKey to the batch being written (taking a free one when there
    // is none, or no room); false when the thread is to stop.
    bool Keep(int nKey, bool bPlain, const PlainEffectEntry& entry);
    bool TakeFreeBatch();
    void Publish(unsigned nWritten);
    // The first of the thread's keys from nKey on, once the thread has got there; null when
    // it never will. Batches wholly before nKey are given back to the thread.
    const Found* FirstFoundFrom(int nKey);

    CPlainEffectReader m_reader;   // set before the thread begins
    std::atomic<int> m_nBeginFrom{kNotBegun};
    std::array<std::unique_ptr<Batch>, kBatches> m_batches;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    // Each written by one thread and read by the other, on cache lines of their own.
    alignas(64) std::atomic<unsigned> m_nWritten{0};    // batches, with kFinished
    alignas(64) std::atomic<unsigned> m_nReleased{0};   // batches the caller is done with

    // The thread's own.
    alignas(64) unsigned m_nWriting = 0;   // the batch being written
    Batch* m_pWriting = nullptr;           // null until one is taken
    PlainEffectEntry m_threadEntry;
    std::vector<PlainCommand> m_threadCommands;

    // The caller's own.
    alignas(64) int m_nThreadFrom = INT_MAX;   // keys before it are read on the caller's thread
    unsigned m_nReading = 0;                   // the batch being read
    size_t m_nNextFound = 0;                   // in it
    PlainEffectEntry m_entry;                  // one read on the caller's thread
    std::vector<PlainCommand> m_commands;
};
