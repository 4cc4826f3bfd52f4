// The updater's entry point.
namespace Korvane::Updater
{
int RunUpdater(int argc, const char* argv[]);
}

int main(int argc, char* argv[])
{
    return Korvane::Updater::RunUpdater(argc, const_cast<const char**>(argv));
}
