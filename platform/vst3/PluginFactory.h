#pragma once
// The class factory of a VST3 module: lists its classes and creates their instances.

#include "pluginterfaces/base/ipluginbase.h"

#include <atomic>
#include <vector>

namespace Steinberg
{
/// Factory of the module's classes (IPluginFactory, IPluginFactory2, IPluginFactory3).
/// Created with reference count 1; deleted when the last reference is released.
class CPluginFactory : public IPluginFactory3
{
public:
    /// Creates an instance of a class; the factory takes over the returned reference.
    using CreateFunction = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();

    /// Registers a class described in 8-bit text (its UTF-16 copy is made here). Answers false,
    /// leaving the class unregistered, when the list cannot grow.
    bool registerClass(const PClassInfo2* info, CreateFunction create, void* context = nullptr);
    /// Registers a class described in UTF-16 text.
    bool registerClass(const PClassInfoW* info, CreateFunction create, void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;
    void removeAllClasses();

    //--- FUnknown
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE;
    uint32 PLUGIN_API release() SMTG_OVERRIDE;

    //--- IPluginFactory
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
    int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) SMTG_OVERRIDE;
    //--- IPluginFactory2
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;
    //--- IPluginFactory3
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) SMTG_OVERRIDE;
    tresult PLUGIN_API setHostContext(FUnknown* context) SMTG_OVERRIDE;

    /// The host context last given, or null.
    FUnknown* getHostContext() const { return hostContext; }

private:
    struct ClassEntry
    {
        PClassInfo2 info8;
        PClassInfoW info16;
        CreateFunction create;
        void* context;
        bool registeredAsUnicode;
    };
    bool addEntry(ClassEntry entry);
    const ClassEntry* findEntry(FIDString cid) const;

    std::atomic<uint32> refCount {1};
    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    FUnknown* hostContext = nullptr;
};

/// The module's factory while it exists (set by the module's GetPluginFactory).
extern IPluginFactory* gPluginFactory;
} // namespace Steinberg
