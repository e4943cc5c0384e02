// BenchPlugin.cpp: the plugin library of the script-loading benchmark: one effect class,
// "BenchEffect", that holds nothing and does nothing. Its exports are the shipped plugins'
// own, answered from its class table.
#include "common/PluginEntry.h"
#include "script/Effect.h"

namespace {

class CBenchEffect : public CEffect {
public:
    std::string GetClassName() const override { return "BenchEffect"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }
    bool ExecuteCommand(const std::string&) override { return true; }
};

}  // namespace

const CPluginClassTable& ShippedClassTable()
{
    static const PluginClassEntry classes[] = {{"Effect", "BenchEffect", &CreatePluginObject<CBenchEffect>}};
    static const CPluginClassTable table(classes);
    return table;
}
