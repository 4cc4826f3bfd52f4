#include "XMLReader.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <unistd.h>

namespace Korvane
{

XMLReader::XMLReader(const std::string& path)
{
    if (::access(path.c_str(), R_OK) != 0)
    {
        KLOG("gui", kLogError, KORVANE_FILE, ":", __LINE__, " [XMLReader] ", " File not found : ", path);
        return;
    }
    document = std::make_unique<rapidxml::xml_document<char>>();
    root = XmlTools::LoadRootNode(path, document, buffer, false);
    loaded = root != nullptr;
    if (!loaded)
        KLOG("gui", kLogError, KORVANE_FILE, ":", __LINE__, " [XMLReader] ", " Error on opening XML file : ", path);
}

} // namespace Korvane
