# The extension module is the package's own business: its names are not typed here.
from typing import Any

def __getattr__(name: str) -> Any: ...
