#pragma once
// Records the one live instance of T. The object registers itself when constructed and clears the
// pointer when it is destroyed; creation and release policy stay with T.
template <class T>
class Singleton
{
public:
    static T* InstancePointer() { return s_instance; }

protected:
    explicit Singleton(T* self) { s_instance = self; }
    ~Singleton()
    {
        if (s_instance == static_cast<T*>(this)) s_instance = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static void ClearInstancePointer() { s_instance = nullptr; }

private:
    static inline T* s_instance = nullptr;
};
