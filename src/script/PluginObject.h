// PluginObject.h: CPluginObject, what every object made by a plugin library shares.
//
// Effects and resources are created and destroyed by the plugin library that offers their
// class; the host holds them through this base. Its three virtual operations are the first
// three positions of every effect's and resource's virtual table, and that order is part
// of the binary contract with plugin libraries: never insert anything before them.
#pragma once

#include <string>

class CPluginObject {
public:
    CPluginObject() = default;
    CPluginObject(const CPluginObject&) = delete;
    CPluginObject& operator=(const CPluginObject&) = delete;

    // Position 1. Objects are deleted by the library that made them (its DeletePlugin).
    virtual ~CPluginObject() = default;
    // Position 2: the plugin type the object belongs to ("Effect", "Resource").
    virtual std::string GetClassType() const = 0;
    // Position 3: the class name under which the library offers the class; the plugin
    // manager routes DeletePlugin by it.
    virtual std::string GetClassName() const = 0;
};
