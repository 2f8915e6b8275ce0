# The types of amort.dask, for editors and mypy.
from typing import List, Optional, Tuple, Union

import dask.bag
import dask.dataframe
import pandas

_Input = Union[str, List[str], dask.bag.Bag]

def schedule_bag(path_or_bag: _Input, ids: bool = ..., jobs: int = ...,
                 blocksize: Optional[Union[int, str]] = ...) -> dask.bag.Bag: ...
def schedule_frames(path_or_bag: _Input, ids: bool = ..., jobs: int = ...,
                    blocksize: Optional[Union[int, str]] = ...,
                    shown: bool = ...) -> Tuple[dask.dataframe.DataFrame,
                                                dask.dataframe.DataFrame]: ...
def schedule_frame(answers: dask.dataframe.DataFrame, jobs: int = ...) -> dask.dataframe.DataFrame: ...
def frame_meta() -> pandas.DataFrame: ...
def write_partitions(result: Union[dask.bag.Bag, dask.dataframe.DataFrame,
                                   Tuple[dask.dataframe.DataFrame, dask.dataframe.DataFrame]],
                     directory: str) -> List[str]: ...
