// EffectReadAhead.h: CEffectReadAhead, a script's plain effect entries read on a thread of
// their own, while the loader makes the effects of the entries before them.
//
// The thread is started while the script's text is read, so that it stands ready once the
// place of the effects in the text is known. It begins some way ahead of the loader and goes
// through the script as the loader does: it reads at the first "#" from there, then at the
// first "#" after each entry it took or after each "#" it declined. What it found at each of
// those keys it hands over in batches, in order. The loader asks for keys in increasing
// order and never waits: a key the thread has not handed over yet is read on the loader's
// thread, which then sends the thread on ahead of it, so the two share the reading whatever
// their speeds. A key the thread passed over (inside an entry that the loader read otherwise,
// or where it was sent ahead) is read on the loader's thread too. A plain entry depends on
// nothing but its key and the text, so every answer is exactly what CPlainEffectReader
// gives, whichever thread read it.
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
    // The script, and where the caller begins to read it: the thread begins ahead of that.
    // Once only, before any other call; the text must outlive this object.
    void Begin(std::string_view script, int nFrom);

    // CPlainEffectReader::KeyFrom, on the script given to Begin.
    int KeyFrom(int nFrom) const { return m_reader.KeyFrom(nFrom); }
    // What CPlainEffectReader::ReadAt gives: the entry, valid until the next call, or null
    // where it declines. A key smaller than one asked for before is read on the caller's
    // thread; so is one the thread has not reached.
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
    // How far ahead of the caller the thread is sent, when it begins and whenever the
    // caller has caught up with it, as a part of the script: the caller reads that much
    // meanwhile, and in a long script more than a hundred entries.
    static constexpr int kLeadParts = 32;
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
    // Hands over the batch being written, if it holds anything.
    void PublishWriting();
    // The first of the keys handed over from nKey on; null while there is none. Batches
    // wholly before nKey are given back to the thread.
    const Found* FirstFoundFrom(int nKey);
    // Sends the thread on ahead of nKey, unless it was sent beyond nKey already.
    void SendAheadOf(int nKey);
    int AheadOf(int nKey) const { return nKey > INT_MAX - m_nLead ? INT_MAX : nKey + m_nLead; }

    CPlainEffectReader m_reader;   // set before the thread begins
    std::atomic<int> m_nBeginFrom{kNotBegun};
    std::array<std::unique_ptr<Batch>, kBatches> m_batches;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    // Each written by one thread and read by the other, on cache lines of their own.
    alignas(64) std::atomic<unsigned> m_nWritten{0};    // batches handed over
    alignas(64) std::atomic<unsigned> m_nReleased{0};   // batches the caller is done with
    alignas(64) std::atomic<int> m_nGoTo{0};            // set by the caller, which reads the keys before it

    // The thread's own.
    alignas(64) unsigned m_nWriting = 0;   // the batch being written
    Batch* m_pWriting = nullptr;           // null until one is taken
    PlainEffectEntry m_threadEntry;
    std::vector<PlainCommand> m_threadCommands;

    // The caller's own.
    alignas(64) int m_nLead = 0;               // bytes
    unsigned m_nReading = 0;                   // the batch being read
    size_t m_nNextFound = 0;                   // in it
    PlainEffectEntry m_entry;                  // one read on the caller's thread
    std::vector<PlainCommand> m_commands;
};
