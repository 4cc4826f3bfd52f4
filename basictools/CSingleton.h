#pragma once
// Process-wide objects: created on first use, or held through reference-counted holders.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

/// One process-wide instance of T, created on first use under a mutex of its own.
/// T derives publicly from CSingleton<T>. Thread-safe; the fast path is one atomic read.
template <typename T>
class CSingleton
{
public:
    /// The one object, created on first use; never null on return.
    static T* GetInstance()
    {
        if (sCreated.load())
            return sInstance.get();
        std::lock_guard<std::mutex> lock(sMutex);
        if (!sCreated.load())
        {
            std::unique_ptr<T> created(new T());
            sInstance = std::move(created);
            sCreated.store(true);
        }
        return sInstance.get();
    }

    /// Deletes the object if it exists; the next GetInstance creates a new one.
    static void DestroyInstance()
    {
        std::unique_ptr<T> doomed;
        {
            std::lock_guard<std::mutex> lock(sMutex);
            if (!sCreated.load())
                return;
            sCreated.store(false);
            doomed = std::move(sInstance);
        }
        // Deleted outside the lock so that a destructor may itself use other singletons.
    }

    /// True exactly while the object exists.
    static bool IsCreated() { return sCreated.load(); }

protected:
    CSingleton() = default;
    virtual ~CSingleton() = default;

private:
    static inline std::unique_ptr<T> sInstance;
    static inline std::atomic<bool> sCreated {false};
    static inline std::mutex sMutex;
};

/// A singleton that exists while at least one holder (Ref or DeferredRef) owns a reference.
template <typename T>
class CRefCountedSingleton : protected CSingleton<T>
{
    friend class CSingleton<T>;

public:
    using CSingleton<T>::GetInstance;

    /// Gives one reference back; the last one destroys the object. Called by the holders only.
    static void ReleaseInstance()
    {
        std::lock_guard<std::mutex> lock(sCountMutex);
        if (--sCount == 0 && CSingleton<T>::IsCreated())
            CSingleton<T>::DestroyInstance();
    }

    /// Holds a reference for its whole life.
    class Ref
    {
    public:
        Ref() { Acquire(); }
        virtual ~Ref() { ReleaseInstance(); }
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
        T* operator->() const { return CSingleton<T>::GetInstance(); }
        T& operator*() const { return *CSingleton<T>::GetInstance(); }
        T* Get() const { return CSingleton<T>::GetInstance(); }
    };

    /// Takes its reference on first access only, so an unused holder never creates T.
    class DeferredRef
    {
    public:
        DeferredRef() = default;
        virtual ~DeferredRef()
        {
            if (mAcquired)
                ReleaseInstance();
        }
        DeferredRef(const DeferredRef&) = delete;
        DeferredRef& operator=(const DeferredRef&) = delete;
        T* Get()
        {
            if (!mAcquired)
            {
                mAcquired = true;
                Acquire();
            }
            return CSingleton<T>::GetInstance();
        }
        T* operator->() { return Get(); }
        bool IsAcquired() const { return mAcquired; }

    private:
        bool mAcquired = false;
    };

    /// Number of references currently held (for diagnostics and tests).
    static int64_t GetReferenceCount()
    {
        std::lock_guard<std::mutex> lock(sCountMutex);
        return sCount;
    }

protected:
    CRefCountedSingleton() = default;
    ~CRefCountedSingleton() override = default;

private:
    static void Acquire()
    {
        std::lock_guard<std::mutex> lock(sCountMutex);
        if (sCount++ == 0)
            CSingleton<T>::GetInstance();
    }

    static inline int64_t sCount = 0;
    static inline std::mutex sCountMutex;
};
