// The program that owns the precompiled header every GoogleTest program reuses (see
// tests/CMakeLists.txt). It is an executable so that its header is compiled with the same
// position-independence flags as the test programs'; it does nothing and is never run.
int main()
{
    return 0;
}
