// BenchPlugin.cpp: the plugin library of the script-loading benchmark: one effect class,
// "BenchEffect", with the sample's kinds of variables that does nothing. Its exports are the
// shipped plugins' own, answered from its class table.
#include "common/PluginEntry.h"
#include "script/Effect.h"
#include "vars/Vars.h"

namespace {

class CBenchEffect : public CEffect {
public:
    CBenchEffect()
    {
        DefineVar("Top", &m_top);
        DefineVar("Spin", &m_spin);
        DefineVar("Tilt", &m_tilt);
        DefineVar("Shape", &m_shape);
    }
    std::string GetClassName() const override { return "BenchEffect"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }
    bool ExecuteCommand(const std::string&) override { return true; }

private:
    OrbVars::CVarColor m_top;
    OrbVars::CVarKeyframes m_spin;
    OrbVars::CVarNumber m_tilt;
    OrbVars::CVarString m_shape;
};

}  // namespace

const CPluginClassTable& ShippedClassTable()
{
    static const PluginClassEntry classes[] = {{"Effect", "BenchEffect", &CreatePluginObject<CBenchEffect>}};
    static const CPluginClassTable table(classes);
    return table;
}
