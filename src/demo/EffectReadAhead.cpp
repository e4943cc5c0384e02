#include "demo/EffectReadAhead.h"

#include <chrono>
#include <new>
#include <system_error>

CEffectReadAhead::~CEffectReadAhead()
{
    if (m_thread.joinable()) {
        int nNotBegun = kNotBegun;
        if (m_nBeginFrom.compare_exchange_strong(nNotBegun, kNeverBegins)) {
            m_nBeginFrom.notify_one();
        }
        m_bStop.store(true, std::memory_order_relaxed);
        // Wakes the thread if it waits for a free batch; it then sees the stop.
        m_nReleased.fetch_add(1, std::memory_order_release);
        m_nReleased.notify_one();
        m_thread.join();
    }
}

bool CEffectReadAhead::Start()
{
    if (m_thread.joinable()) {
        return false;
    }
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CEffectReadAhead::Begin(std::string_view script, int nFrom)
{
    m_reader = CPlainEffectReader(script);
    m_nLead = static_cast<int>(script.size() / kLeadParts);
    const int nThreadFrom = AheadOf(nFrom);
    m_nGoTo.store(nThreadFrom, std::memory_order_relaxed);
    m_nBeginFrom.store(nThreadFrom, std::memory_order_release);
    m_nBeginFrom.notify_one();
}

void CEffectReadAhead::Run()
{
    const auto ready = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyMilliseconds);
    int nFrom;
    while ((nFrom = m_nBeginFrom.load(std::memory_order_acquire)) == kNotBegun) {
        if (std::chrono::steady_clock::now() < ready) {
            std::this_thread::yield();
        } else {
            m_nBeginFrom.wait(kNotBegun, std::memory_order_acquire);
        }
    }
    if (nFrom != kNeverBegins) {
        ReadAll(nFrom);
    }
}

void CEffectReadAhead::ReadAll(int nFrom)
{
    try {
        for (int nKey = m_reader.KeyFrom(nFrom); nKey >= 0;) {
            // The caller reads up to there itself: what was found so far may still serve it.
            if (const int nGoTo = m_nGoTo.load(std::memory_order_relaxed); nKey < nGoTo) {
                PublishWriting();
                nKey = m_reader.KeyFrom(nGoTo);
                continue;
            }
            const bool bPlain = m_reader.ReadAt(nKey, &m_threadEntry, &m_threadCommands);
            if (!Keep(nKey, bPlain, m_threadEntry)) {
                return;
            }
            // The loader goes on after an entry it took; after a key it declined, its searches
            // resume at a later "#", most likely the next one.
            nKey = m_reader.KeyFrom(bPlain ? m_threadEntry.nEndOffset : nKey + 1);
        }
    } catch (const std::bad_alloc&) {
        // What was found so far is handed over; the rest is read on the loader's thread.
    }
    PublishWriting();
}

bool CEffectReadAhead::Keep(int nKey, bool bPlain, const PlainEffectEntry& entry)
{
    if (m_bStop.load(std::memory_order_relaxed)) {
        return false;
    }
    const size_t nCommands = bPlain ? entry.commands.size() : 0;
    if (m_pWriting != nullptr && (m_pWriting->found.size() == Batch::kFound ||
                                  m_pWriting->commands.size() + nCommands > m_pWriting->commands.capacity())) {
        PublishWriting();
    }
    if (m_pWriting == nullptr && !TakeFreeBatch()) {
        return false;
    }
    Batch& batch = *m_pWriting;
    Found found{nKey, bPlain, {}};
    if (bPlain) {
        // The list grows only for an entry with more commands than a batch has room for,
        // which then has a batch to itself: no other entry's commands move.
        batch.commands.insert(batch.commands.end(), entry.commands.begin(), entry.commands.end());
        found.entry = entry;
        found.entry.commands = std::span<const PlainCommand>(batch.commands).last(nCommands);
    }
    batch.found.push_back(found);   // within the room reserved
    return true;
}

bool CEffectReadAhead::TakeFreeBatch()
{
    for (unsigned nReleased; m_nWriting - (nReleased = m_nReleased.load(std::memory_order_acquire)) >= kBatches;) {
        if (m_bStop.load(std::memory_order_relaxed)) {
            return false;
        }
        m_nReleased.wait(nReleased, std::memory_order_acquire);
    }
    std::unique_ptr<Batch>& pBatch = m_batches[m_nWriting % kBatches];
    if (pBatch == nullptr) {
        pBatch = std::make_unique<Batch>();
    }
    pBatch->found.clear();
    pBatch->commands.clear();
    m_pWriting = pBatch.get();
    return true;
}

void CEffectReadAhead::PublishWriting()
{
    // Nobody waits for it: the caller reads for itself what is not there yet.
    if (m_pWriting != nullptr && !m_pWriting->found.empty()) {
        m_nWritten.store(++m_nWriting, std::memory_order_release);
        m_pWriting = nullptr;
    }
}

const CEffectReadAhead::Found* CEffectReadAhead::FirstFoundFrom(int nKey)
{
    for (;;) {
        if (m_nWritten.load(std::memory_order_acquire) <= m_nReading) {
            return nullptr;
        }
        const Batch& batch = *m_batches[m_nReading % kBatches];
        for (; m_nNextFound < batch.found.size(); ++m_nNextFound) {
            if (batch.found[m_nNextFound].nKey >= nKey) {
                return &batch.found[m_nNextFound];
            }
        }
        m_nNextFound = 0;
        m_nReleased.store(++m_nReading, std::memory_order_release);
        m_nReleased.notify_one();
    }
}

void CEffectReadAhead::SendAheadOf(int nKey)
{
    if (nKey >= m_nGoTo.load(std::memory_order_relaxed)) {
        m_nGoTo.store(AheadOf(nKey), std::memory_order_relaxed);
    }
}

const PlainEffectEntry* CEffectReadAhead::ReadAt(int nKey)
{
    if (m_thread.joinable()) {
        if (const Found* pFound = FirstFoundFrom(nKey); pFound == nullptr) {
            // Caught up with the thread (or it has finished, or not yet begun).
            SendAheadOf(nKey);
        } else if (pFound->nKey == nKey) {
            return pFound->bPlain ? &pFound->entry : nullptr;
        }
    }
    // A key the thread passed over or has not reached.
    return m_reader.ReadAt(nKey, &m_entry, &m_commands) ? &m_entry : nullptr;
}
