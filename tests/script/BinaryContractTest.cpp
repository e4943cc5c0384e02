// The binary contract with plugin libraries: virtual-table positions and data-member order
// of the classes plugins derive from. Checked on the Itanium C++ ABI (GCC and Clang, on Linux
// and MinGW-w64 alike), where a virtual destructor takes two slots, so position n of the
// contract is slot n from 2 on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "script/Effect.h"
#include "script/Resource.h"
#include "script/Var.h"

#if defined(__GNUC__)

namespace {

// The slot of a virtual member function: its pointer-to-member holds 1 + the slot's byte
// offset in the virtual table.
template <class Member>
int SlotOf(Member member)
{
    // The two words of a pointer to a member function. The first is decoded below; the adjustment
    // is there so that the sizes match.
    struct {
        uintptr_t nPointer;
        ptrdiff_t nAdjustment;
    } raw;
    // A pointer-to-member of another size stops the build here, before the copy could read past
    // its end.
    static_assert(sizeof(member) == sizeof(raw));
    std::memcpy(&raw, &member, sizeof(raw));
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value; after a
    // failure the number returned means nothing.
    EXPECT_EQ(raw.nPointer & 1u, 1u) << "not a virtual function";
    // With 8-byte pointers a first word of 17 gives (17 - 1) / 8, slot 2.
    return static_cast<int>((raw.nPointer - 1) / sizeof(void*));
}

TEST(BinaryContract, EffectVirtualTable)
{
    // A virtual function inserted into the class moves the later ones up by one slot, so the first
    // failing line shows where the order changed. A second overload of one of these names would
    // make its address ambiguous and stop the build.
    EXPECT_EQ(SlotOf(&CEffect::GetClassType), 2);
    EXPECT_EQ(SlotOf(&CEffect::GetClassName), 3);
    EXPECT_EQ(SlotOf(&CEffect::GetDescription), 4);
    EXPECT_EQ(SlotOf(&CEffect::GetCommandSyntax), 5);
    EXPECT_EQ(SlotOf(&CEffect::LoadData), 6);
    EXPECT_EQ(SlotOf(&CEffect::Free), 7);
    EXPECT_EQ(SlotOf(&CEffect::DoFrame), 8);
    EXPECT_EQ(SlotOf(&CEffect::SaveState), 9);
    EXPECT_EQ(SlotOf(&CEffect::RestoreState), 10);
    EXPECT_EQ(SlotOf(&CEffect::ExecuteCommand), 11);
    EXPECT_EQ(SlotOf(&CEffect::OnEnter), 12);
    EXPECT_EQ(SlotOf(&CEffect::OnLeave), 13);
    EXPECT_EQ(SlotOf(&CEffect::PrepareFrame), 14);
    EXPECT_EQ(SlotOf(&CEffect::FinishFrame), 15);
}

TEST(BinaryContract, ResourceAndVariableVirtualTables)
{
    // Two separate tables, so the count starts again at 2 for CVar.
    EXPECT_EQ(SlotOf(&CResource::GetClassType), 2);
    EXPECT_EQ(SlotOf(&CResource::GetClassName), 3);
    EXPECT_EQ(SlotOf(&CResource::NeedsAdditionalPath), 4);
    EXPECT_EQ(SlotOf(&CResource::Load), 5);
    EXPECT_EQ(SlotOf(&CResource::Free), 6);
    EXPECT_EQ(SlotOf(&CVar::GetClassType), 2);
    EXPECT_EQ(SlotOf(&CVar::GetClassName), 3);
    EXPECT_EQ(SlotOf(&CVar::Parse), 4);
}

// Offsets of the members, in declaration order, read from a derived class.
class CEffectLayout : public CEffect {
public:
    // The overrides have fixed results; they are here so that the class can be instantiated and
    // measured.
    std::string GetClassName() const override { return "Layout"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }

    std::vector<size_t> Offsets() const
    {
        // Offsets are measured on a live object, because offsetof is not guaranteed for a class
        // with virtual functions.
        const char* pBase = reinterpret_cast<const char*>(this);
        // The test reads this list by index (1 is the begin time, 2 the end time, 3 the layer), so
        // a new member must not shift those entries unnoticed.
        return {Offset(pBase, &m_pDemo),    Offset(pBase, &m_fBeginTime), Offset(pBase, &m_fEndTime),
                Offset(pBase, &m_nLayer),   Offset(pBase, &m_strName),    Offset(pBase, &m_vars),
                Offset(pBase, &m_resourceSlots), Offset(pBase, &m_commands)};
    }
    // Static and public, because CResourceLayout measures with it too.
    static size_t Offset(const char* pBase, const void* pMember)
    {
        return static_cast<size_t>(static_cast<const char*>(pMember) - pBase);
    }
};

class CResourceLayout : public CResource {
public:
    std::string GetClassName() const override { return "Layout"; }
    bool Load(const std::string&, const TextureLoadSettings*) override { return true; }
    bool Free(bool) override { return true; }

    std::vector<size_t> Offsets() const
    {
        const char* pBase = reinterpret_cast<const char*>(this);
        return {CEffectLayout::Offset(pBase, &m_anPluginData), CEffectLayout::Offset(pBase, &m_strName),
                CEffectLayout::Offset(pBase, &m_strAdditionalPath), CEffectLayout::Offset(pBase, &m_strFile)};
    }
};

TEST(BinaryContract, BaseClassDataFollowsTheVirtualTablePointerInOrder)
{
    const CEffectLayout effect;
    const std::vector<size_t> effectOffsets = effect.Offsets();
    EXPECT_EQ(effectOffsets[0], sizeof(void*));
    // Begin time, end time and layer lie 4 bytes apart with no padding between them.
    EXPECT_EQ(effectOffsets[2], effectOffsets[1] + 4);
    EXPECT_EQ(effectOffsets[3], effectOffsets[2] + 4);
    // The other members are checked by order alone, as the sizes of strings and vectors depend on
    // the standard library.
    for (size_t i = 1; i < effectOffsets.size(); ++i) {
        EXPECT_LT(effectOffsets[i - 1], effectOffsets[i]) << "member " << i;
    }

    const CResourceLayout resource;
    const std::vector<size_t> resourceOffsets = resource.Offsets();
    EXPECT_EQ(resourceOffsets[0], sizeof(void*));
    // With 8-byte pointers this is 8 + 16 = 24.
    EXPECT_EQ(resourceOffsets[1], sizeof(void*) + 16);   // after the four 32-bit fields
    EXPECT_LT(resourceOffsets[1], resourceOffsets[2]);
    EXPECT_LT(resourceOffsets[2], resourceOffsets[3]);

    EXPECT_EQ(offsetof(ResourceSlot, nPluginData), 0u);
    EXPECT_LT(offsetof(ResourceSlot, strName), offsetof(ResourceSlot, strClass));
    EXPECT_LT(offsetof(ResourceSlot, strClass), offsetof(ResourceSlot, strValue));
    EXPECT_EQ(offsetof(EffectCommand, fTime), 0u);
    EXPECT_LT(offsetof(EffectCommand, fTime), offsetof(EffectCommand, strText));
}

} // namespace

#endif
