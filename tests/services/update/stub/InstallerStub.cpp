// The installer of the update tests' packages: a Windows program that does nothing.
// The local update server signs copies of it (and of a changed copy, "another
// program") with the test certificates; no test ever runs it.

// The bytes a test changes to make another program of it, or to break a signature.
extern "C" __attribute__((used)) const char kInstallerStubMarker[] = "KESTROVA-TEST-INSTALLER";

int main()
{
    return 0;
}
